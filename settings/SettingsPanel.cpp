/*
 * Holds the settings panel's fields and applies their rules in the setters. Each setter ends by
 * telling the single optional listener that settings changed. Browser sizes may be clamped and are
 * announced to the snapshot browser as a pair, and a locked aspect ratio derives the thumbnail
 * height from the thumbnail width and browser size. load() sends the file's values through the
 * setters, so every rule and notification runs; save() writes the fields back in one call.
 */
#include "settings/SettingsPanel.h"

#include "platform/IniFile.h"
#include "settings/AspectFormula.h"

#include <algorithm>

namespace lumivane {

namespace {
constexpr const char* section = "Settings";
}

void SettingsPanel::setFolder(std::string folder)
{
    m_folder = std::move(folder);
    changed();
}

void SettingsPanel::setBrowserX(int width)
{
    // Both sides are sent even though one changed. During load(), BrowserX is announced with the
    // old height before BrowserY is read.
    m_browserX = browserSide(width);
    if (m_listener)
        m_listener->browserSizeChanged(m_browserX, m_browserY);
    changed();
}

void SettingsPanel::setBrowserY(int height)
{
    m_browserY = browserSide(height);
    if (m_listener)
        m_listener->browserSizeChanged(m_browserX, m_browserY);
    changed();
}

void SettingsPanel::setThumbX(int width)
{
    m_thumbX = width;
    // Only a new width recomputes a locked height. setThumbY stores its value as given, and
    // changing the browser size leaves thumbY alone until the width or the box is set again.
    if (m_keepAspectRatio)
        recomputeThumbY();
    changed();
}

void SettingsPanel::setThumbY(int height)
{
    m_thumbY = height;
    changed();
}

void SettingsPanel::setKeepAspectRatio(bool keep)
{
    m_keepAspectRatio = keep;
    if (m_keepAspectRatio)
        recomputeThumbY();
    changed();
}

void SettingsPanel::setSkip(bool skip)
{
    m_skip = skip;
    changed();
}

void SettingsPanel::setLinkType(int index)
{
    // The selector has two entries; any other index leaves it showing none.
    m_linkType = (index == 0 || index == 1) ? index : -1;
    changed();
}

void SettingsPanel::setExt(std::string ext)
{
    m_ext = std::move(ext);
    changed();
}

void SettingsPanel::load(const IniFile& file)
{
    const auto ini = file.read();
    setFolder(ini.readString(section, "Folder", ""));
    setBrowserX(ini.readInteger(section, "BrowserX", 800));
    setBrowserY(ini.readInteger(section, "BrowserY", 600));
    setThumbX(ini.readInteger(section, "ThumbX", 200));
    setThumbY(ini.readInteger(section, "ThumbY", 150));
    // Order matters: with the box on, this recomputes thumbY and replaces the stored ThumbY. The
    // defaults 200 wide on an 800 x 600 browser give 150.
    setKeepAspectRatio(ini.readBool(section, "KeepAspectRatio", true));
    setSkip(ini.readBool(section, "Skip", true));
    setLinkType(ini.readInteger(section, "LinkType", 0));
    const int timeout = ini.readInteger(section, "Timeout", defaultRowTimeoutSeconds);
    m_rowTimeoutSeconds
        = timeout >= 1 && timeout <= maxRowTimeoutSeconds ? timeout : defaultRowTimeoutSeconds;
}

void SettingsPanel::save(IniFile& file) const
{
    const auto number = [](int value) { return std::to_string(value); };
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    file.writeStrings(section,
        {{"Folder", m_folder}, {"BrowserX", number(m_browserX)}, {"BrowserY", number(m_browserY)},
            {"ThumbX", number(m_thumbX)}, {"ThumbY", number(m_thumbY)},
            {"KeepAspectRatio", flag(m_keepAspectRatio)}, {"Skip", flag(m_skip)},
            {"LinkType", number(m_linkType)}});
}

void SettingsPanel::recomputeThumbY()
{
    // When aspectHeight gives nothing (browser width 0, or a result out of range), the previous
    // height stays.
    if (const auto height = aspectHeight(m_thumbX, m_browserX, m_browserY))
        m_thumbY = *height;
}

int SettingsPanel::browserSide(int side) const
{
    // With limited sizes, 0 becomes 1 and 10000 becomes 8192.
    return m_browserSizes == BrowserSizes::limited ? std::clamp(side, 1, maxBrowserSide) : side;
}

void SettingsPanel::changed()
{
    if (m_listener)
        m_listener->settingsChanged();
}

} // namespace lumivane
