#include "online/PublicSuffix.h"

#include <algorithm>
#include <libpsl.h>
#include <memory>

namespace lumivane {
namespace {

struct ListDeleter {
    void operator()(psl_ctx_t* list) const { psl_free(list); }
};

/// The newest list the system has: libpsl's built-in copy or the one the
/// publicsuffix package keeps up to date, loaded once.
const psl_ctx_t* suffixList()
{
    static const std::unique_ptr<psl_ctx_t, ListDeleter> latest(psl_latest(nullptr));
    return latest ? latest.get() : psl_builtin();
}

} // namespace

bool isPublicSuffix(const std::string& domain)
{
    const bool ascii = std::all_of(
        domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const psl_ctx_t* list = suffixList();
    return !ascii || !list || psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY) != 0;
}

} // namespace lumivane
