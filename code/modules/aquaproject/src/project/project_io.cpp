#include "project_io.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace projectio {

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

bool ParseId(const wxString& text, long& id) {
    if (text.empty()) return false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') i = 1;
    if (i == text.length()) return false;
    long long value = 0;
    for (; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c.GetValue() - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (text[0] == '-') value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    id = static_cast<long>(value);
    return true;
}

namespace {

bool StartsWith(const char* p, const char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// Walks the prolog (declaration, processing instructions, comments, blanks)
// up to the root element; true when a document type declaration stands there.
bool HasDoctype(const char* p, const char* end) {
    if (StartsWith(p, end, "\xEF\xBB\xBF")) p += 3;
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++p;
        } else if (StartsWith(p, end, "<?")) {
            const char* close = static_cast<const char*>(memmem(p, end - p, "?>", 2));
            if (close == nullptr) return false;
            p = close + 2;
        } else if (StartsWith(p, end, "<!--")) {
            const char* close = static_cast<const char*>(memmem(p + 4, end - p - 4, "-->", 3));
            if (close == nullptr) return false;
            p = close + 3;
        } else {
            return StartsWith(p, end, "<!");
        }
    }
    return false;
}

} // namespace

bool ParseXml(const char* data, std::size_t size, wxXmlDocument& doc) {
    if (data == nullptr || size == 0) return false;
    // UTF-8 XML holds no zero byte; UTF-16, which the parser would also read,
    // would hide a declaration from the prolog check below.
    if (std::memchr(data, '\0', size) != nullptr) return false;
    if (HasDoctype(data, data + size)) return false;
    wxLogNull quiet;
    wxMemoryInputStream in(data, size);
    return doc.Load(in, "UTF-8") && doc.IsOk();
}

bool WriteXml(const wxXmlDocument& doc, std::string& bytes) {
    wxMemoryOutputStream out;
    if (!doc.Save(out, 2)) return false;
    const std::size_t n = static_cast<std::size_t>(out.GetLength());
    bytes.resize(n);
    if (n > 0) out.CopyTo(bytes.data(), n);
    return true;
}

wxXmlNode* NewRoot(wxXmlDocument& doc, const char* rootName) {
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, rootName);
    doc.SetRoot(root);
    return root;
}

wxXmlNode* FirstElementChild(const wxXmlNode* node) {
    if (node == nullptr) return nullptr;
    for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE) return child;
    return nullptr;
}

bool Deflate(const std::string& in, std::string& out) {
    z_stream zs{};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    out.resize(deflateBound(&zs, static_cast<uLong>(in.size())));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const std::size_t written = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return false;
    out.resize(written);
    return true;
}

bool Inflate(const char* data, std::size_t size, std::size_t limit, std::string& out) {
    out.clear();
    if (data == nullptr || size == 0) return false;
    z_stream zs{};
    // 15 + 32: a zlib or a gzip header, detected from the data.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    char chunk[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const std::size_t produced = sizeof chunk - zs.avail_out;
        if (out.size() + produced > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, produced);
        // No progress with input left means the stream is cut short.
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            rc = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

bool WriteFile(const wxString& path, const std::string& bytes) {
    const std::string name = Utf8(path);
    if (name.empty()) return false;
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace projectio
