/*
 * On Linux, the constructor clears both override bits from this thread's effective capabilities
 * when either is set, and keeps the old word; the destructor puts that word back only if clearing
 * it succeeded.
 */
#include "FilePermissions.h"

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#define CARGA_HAS_CAPABILITIES 1
#endif

namespace testsupport {

#ifdef CARGA_HAS_CAPABILITIES
namespace {

// The two overrides of file permission checks; both live in the first word.
constexpr unsigned kOverrides = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);

// A header pid of 0 addresses the calling thread; data holds two words, the second for
// capabilities 32 and up.
bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

PermissionsBind::PermissionsBind() {
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data, false) || (data[0].effective & kOverrides) == 0) {
        return;
    }
    m_effective = data[0].effective;
    // The permitted set stays as it was read, so the destructor can raise these bits again.
    data[0].effective &= ~kOverrides;
    m_changed = capabilities(data, true);
}

PermissionsBind::~PermissionsBind() {
    if (!m_changed) {
        return;
    }
    __user_cap_data_struct data[2] = {};
    if (capabilities(data, false)) {
        data[0].effective = m_effective;
        capabilities(data, true);
    }
}
#else
PermissionsBind::PermissionsBind() = default;
PermissionsBind::~PermissionsBind() = default;
#endif

} // namespace testsupport
