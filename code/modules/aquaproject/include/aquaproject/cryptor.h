#pragma once
// The cipher that hides short texts the application keeps in the project
// database, such as the proxy password of the network settings.
//
// Form of an enciphered text: the whole text (narrow: its UTF-8 bytes; wide:
// its UTF-16 little-endian code units) is enciphered with RC4 under the
// object key of the PDF standard security handler (revision 3, 128-bit key,
// object 1, generation 0) made from the key material below, and the cipher
// bytes are written in Base64 (standard alphabet, '=' padding). The result is
// plain ASCII: a zero byte or a byte that is no UTF-8 can't cut it short when
// it is stored. Equal texts give equal results (there is no salt); the cipher
// hides a text from a casual look, it is no protection against anyone who
// has this library.
#include <aquaproject/aquaproject_export.h>

#include <string>

/// The three texts the cipher is keyed with. A setting: the library holds
/// built-in defaults and the host may replace them once at start-up; the
/// texts are never logged or shown.
struct CryptorKeyMaterial {
    std::string userPassword;
    std::string ownerPassword;
    std::string documentIdentifier;
};

/// Static only. The operations may run on several threads at once; changing
/// the key material while they run is not allowed.
class AQUAPROJECT_EXPORT Cryptor {
public:
    Cryptor& operator=(const Cryptor&) { return *this; }
    Cryptor& operator=(Cryptor&&) noexcept { return *this; }

    /// The enciphered form of a UTF-8 text; the empty text for the empty text
    /// and for a text that is not UTF-8 (it could not come back as a text).
    static std::string EncryptString(const std::string& text);
    /// The text back; the empty text when `text` is not an enciphered form
    /// (not Base64, or what it holds doesn't decipher into UTF-8).
    static std::string DecryptString(const std::string& text);
    /// The same for wide texts (UTF-32 here); a text with a code point that
    /// UTF-16 can't carry (a surrogate, beyond U+10FFFF) gives the empty text.
    static std::wstring EncryptString(const std::wstring& text);
    static std::wstring DecryptString(const std::wstring& text);

    /// Replaces the key material; texts enciphered before can then no longer
    /// be deciphered. ResetKeyMaterial goes back to the built-in texts.
    static void SetKeyMaterial(const CryptorKeyMaterial& material);
    static void ResetKeyMaterial();
};
