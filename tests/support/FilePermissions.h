#pragma once

namespace testsupport {

// While it lives, file permissions bind this thread even when the tests run
// as the superuser: the capabilities that let root read and write any file
// are set aside, and given back at the end. Files the test made itself stay
// open to it through their owner's permissions; a file made unreadable or a
// folder made read-only refuses it as it would refuse the operator.
// Elsewhere than on Linux it does nothing.
class PermissionsBind {
public:
    PermissionsBind();
    ~PermissionsBind();
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

private:
    bool m_changed = false;
    unsigned m_effective = 0;
};

} // namespace testsupport
