/*
 * Turns texts into the Base64 form of their RC4-enciphered bytes and back, for narrow UTF-8
 * strings and for wide strings, which pass through UTF-16 little-endian. Both directions share one
 * process-wide key, derived from the current key material when first needed and dropped when that
 * material is replaced, so a text has to be deciphered under the material it was enciphered with.
 * Input that fails an encoding check gives an empty string.
 */
#include <aquaproject/cryptor.h>

#include "pdf_security_key.h"

#include <openssl/crypto.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include <wx/string.h>

namespace {

using aquaproject::crypto::Md5Digest;

// The built-in key material: the one place that holds it.
CryptorKeyMaterial BuiltInKeyMaterial() {
    return {"b82f0d6e19c4a73e5d08f2b6c91e4a30", "Delvaris", "3c0e6b2a7f14e85b90d36c2f8a5e1b07"};
}
// These three feed ObjectKey; changing one changes the key, and texts enciphered earlier no longer
// decipher. ObjectKey sets the bits above the low byte, so 192 enters the hash as 0xFFFFFFC0.
constexpr std::uint8_t kPermissions = 192;
constexpr std::uint32_t kObjectNumber = 1;
constexpr std::uint16_t kGeneration = 0;

// The mutex guards both other fields. A key that is present was derived from the present material.
struct KeyState {
    std::mutex mutex;
    CryptorKeyMaterial material = BuiltInKeyMaterial();
    std::optional<Md5Digest> key; // derived on first use
};

// A function-local static is built on the first call, once even with several threads, so callers
// don't depend on static initialization order.
KeyState& State() {
    static KeyState state;
    return state;
}

// The caller must hold the mutex. Resetting the optional alone would leave the digest bytes in
// memory, hence the wipe first.
void Forget(KeyState& state) {
    if (state.key) OPENSSL_cleanse(state.key->data(), state.key->size());
    state.key.reset();
}

// Returns a copy, so the ciphering runs outside the lock and a concurrent change of material can't
// alter a key in use. If the derivation throws, the key stays empty and the next call tries again.
Md5Digest CurrentKey() {
    KeyState& state = State();
    const std::lock_guard lock(state.mutex);
    if (!state.key) {
        state.key =
            aquaproject::crypto::ObjectKey(state.material.userPassword, state.material.ownerPassword, kPermissions,
                                           state.material.documentIdentifier, kObjectNumber, kGeneration);
    }
    return *state.key;
}

// Deciphering is the same transformation as enciphering.
void Apply(std::string& bytes) {
    Md5Digest key = CurrentKey();
    aquaproject::crypto::Rc4(key.data(), key.size(), reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    OPENSSL_cleanse(key.data(), key.size());
}

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const std::string& bytes) {
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(v >> shift) & 0x3F]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One left-over byte fills two characters and two take three; '=' completes the group. The
        // single byte 0x4D becomes "TQ==".
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 0x3F]);
        out.push_back(kAlphabet[(v >> 12) & 0x3F]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=');
        out.push_back('=');
    }
    return out;
}

/// Strict: only the canonical form of some byte sequence is accepted.
std::optional<std::string> Base64Decode(std::string_view text) {
    // Empty text passes and decodes to an empty string, which differs from nullopt.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            std::uint32_t sextet = 0;
            // Padding counts only in the last two places of the final group. Elsewhere '=' falls
            // through to the alphabet search, which doesn't find it.
            if (c == '=' && last && k >= 2) {
                ++padding;
            } else {
                const auto pos = kAlphabet.find(c);
                // The padding test refuses a character after '=', as in "TQ=A".
                if (pos == std::string_view::npos || padding > 0) return std::nullopt;
                sextet = static_cast<std::uint32_t>(pos);
            }
            v = v << 6 | sextet;
        }
        // Bits that the padding leaves unused must be zero.
        if ((padding == 1 && (v & 0xFF) != 0) || (padding == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
        out.push_back(static_cast<char>(v >> 16));
        if (padding < 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
        if (padding < 1) out.push_back(static_cast<char>(v & 0xFF));
    }
    return out;
}

bool IsUtf8(const std::string& text) {
    // The toolkit's strict decoder gives an empty text for any invalid input.
    return text.empty() || !wxString::FromUTF8(text.data(), text.size()).empty();
}

/// UTF-16 little-endian code units of the text; nullopt for a code point
/// that UTF-16 can't carry.
std::optional<std::string> ToUtf16Le(const std::wstring& text) {
    std::string out;
    out.reserve(text.size() * 2);
    const auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (const wchar_t wc : text) {
        const auto c = static_cast<std::uint32_t>(wc);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
        if (c < 0x10000) {
            unit(c);
        } else {
            // U+1F600 leaves 0xF600 after the subtraction, giving the pair 0xD83D, 0xDE00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::optional<std::wstring> FromUtf16Le(const std::string& bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::wstring out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint32_t u = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt; // a low surrogate without its high one
        if (u < 0xD800 || u > 0xDBFF) {
            out.push_back(static_cast<wchar_t>(u));
            continue;
        }
        // A high surrogate needs two more bytes for its partner; this check keeps the reads below
        // within the string.
        if (i + 4 > bytes.size()) return std::nullopt;
        const std::uint32_t low = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3])
                                                                                 << 8;
        if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
        // Skips the low surrogate; with the loop's own step the pair advances four bytes.
        i += 2;
    }
    return out;
}

std::string Encipher(std::string bytes) {
    Apply(bytes);
    std::string text = Base64Encode(bytes);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return text;
}

// Gives nullopt only for malformed Base64. A wrong key goes unnoticed here and yields other bytes,
// so the callers check the text encoding afterwards.
std::optional<std::string> Decipher(std::string_view text) {
    auto bytes = Base64Decode(text);
    if (bytes) Apply(*bytes);
    return bytes;
}

} // namespace

static_assert(sizeof(wchar_t) == 4, "wide texts are taken as UTF-32");

std::string Cryptor::EncryptString(const std::string& text) {
    // DecryptString refuses plain bytes that aren't UTF-8, so such a text could not come back.
    if (!IsUtf8(text)) return std::string();
    return Encipher(text);
}

std::string Cryptor::DecryptString(const std::string& text) {
    auto plain = Decipher(text);
    if (!plain || !IsUtf8(*plain)) {
        if (plain) OPENSSL_cleanse(plain->data(), plain->size());
        return std::string();
    }
    return std::move(*plain);
}

// Not interchangeable with the narrow overload: "A" is enciphered here as the bytes 41 00, there
// as 41 alone.
std::wstring Cryptor::EncryptString(const std::wstring& text) {
    auto units = ToUtf16Le(text);
    if (!units) return std::wstring();
    const std::string enciphered = Encipher(std::move(*units));
    return std::wstring(enciphered.begin(), enciphered.end()); // ASCII only
}

std::wstring Cryptor::DecryptString(const std::wstring& text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t c : text) {
        // Must precede the narrowing cast, which would turn U+0141 into 'A'.
        if (c < 0 || c > 0x7F) return std::wstring(); // Base64 is ASCII
        narrow.push_back(static_cast<char>(c));
    }
    auto units = Decipher(narrow);
    if (!units) return std::wstring();
    auto plain = FromUtf16Le(*units);
    OPENSSL_cleanse(units->data(), units->size());
    return plain ? std::move(*plain) : std::wstring();
}

// Material and key change under one lock, so CurrentKey never sees new material beside the old
// key. The new key is derived at the next use.
void Cryptor::SetKeyMaterial(const CryptorKeyMaterial& material) {
    KeyState& state = State();
    const std::lock_guard lock(state.mutex);
    state.material = material;
    Forget(state);
}

void Cryptor::ResetKeyMaterial() { SetKeyMaterial(BuiltInKeyMaterial()); }
