#pragma once
// An output stream that appends what is written to a string, which grows
// geometrically. A memory output stream grows by what each write needs,
// which the sanitizers' allocator makes quadratic: minutes for a large
// document written in many small pieces.
#include <wx/stream.h>

#include <string>

namespace testsupport {

class StringOutput : public wxOutputStream {
public:
    explicit StringOutput(std::string& bytes) : m_bytes(bytes) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override {
        m_bytes.append(static_cast<const char*>(buffer), size);
        return size;
    }

private:
    std::string& m_bytes;
};

} // namespace testsupport
