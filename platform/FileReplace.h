#pragma once

#include <string>
#include <string_view>

namespace lumivane {

/// Gives the file at `path` exactly `bytes`. A symbolic link is followed and its
/// target written; the file keeps its mode and owner. Where the folder allows,
/// a new file is renamed over the old one, so a failure or a kill leaves the
/// old file whole; where only the file itself is writable it is rewritten in
/// place and, should that fail, its old bytes are put back. A file the user
/// may not write is never replaced. Raises "Unable to write to <path>".
void replaceFileContents(const std::string& path, std::string_view bytes);

} // namespace lumivane
