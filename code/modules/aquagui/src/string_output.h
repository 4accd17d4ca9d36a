#pragma once
// An output stream that collects what is written into a string. The toolkit's
// writers (XML, images) write in many small pieces, and a memory output
// stream grows by each of them, which turns quadratic where the allocator
// cannot extend in place.
#include <wx/stream.h>

#include <string>

namespace aquagui_detail {

class StringOutput : public wxOutputStream {
public:
    explicit StringOutput(std::string& bytes) : m_bytes(bytes) {}

private:
    size_t OnSysWrite(const void* data, size_t size) override {
        m_bytes.append(static_cast<const char*>(data), size);
        return size;
    }

    std::string& m_bytes;
};

} // namespace aquagui_detail
