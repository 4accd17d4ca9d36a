// The settings cipher's stored values: whatever the project database holds
// where an enciphered text belongs is deciphered, in both the narrow and the
// wide form. What deciphers must encipher to exactly the stored text again,
// and any UTF-8 text must come back from its enciphered form.
#include <aquaproject/cryptor.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string stored(reinterpret_cast<const char*>(data), size);
    const std::string text = Cryptor::DecryptString(stored);
    if (!text.empty() && Cryptor::EncryptString(text) != stored) Fail("a deciphered text enciphers differently");

    // The wide form: each byte a character, and each four bytes a code point
    // (surrogates and values beyond Unicode included).
    const std::wstring wideStored(stored.begin(), stored.end());
    const std::wstring wideText = Cryptor::DecryptString(wideStored);
    if (!wideText.empty() && Cryptor::EncryptString(wideText) != wideStored)
        Fail("a deciphered wide text enciphers differently");
    std::wstring codePoints;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k) value |= static_cast<std::uint32_t>(data[i + k]) << (8 * k);
        codePoints.push_back(static_cast<wchar_t>(value));
    }
    const std::wstring wideEnciphered = Cryptor::EncryptString(codePoints);
    if (!wideEnciphered.empty() && Cryptor::DecryptString(wideEnciphered) != codePoints)
        Fail("a wide text does not come back from its enciphered form");
    Cryptor::DecryptString(codePoints);

    const std::string enciphered = Cryptor::EncryptString(stored);
    if (!enciphered.empty() && Cryptor::DecryptString(enciphered) != stored)
        Fail("a text does not come back from its enciphered form");
    return 0;
}
