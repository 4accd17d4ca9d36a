// The settings cipher: its stored form, round trips and what it refuses.
#include <aquaproject/cryptor.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Reference values from tests/fixtures/cipher/golden_vectors.py, an oracle
// with its own RC4 (checked there against RFC 6229 and here against
// "openssl enc -rc4 -provider legacy" with the printed object key) and
// Python's MD5.
const std::u8string kNonAscii = u8"Pässwört € 😀";

} // namespace

TEST(CryptorTest, GoldenVectors) {
    EXPECT_EQ(Cryptor::EncryptString(std::string("proxy-secret")), "g0KJhmRjMtiwQYJQ");
    EXPECT_EQ(Cryptor::EncryptString(std::wstring(L"proxy-secret")), L"gzCU/nJOOb2qM8okXMO/7wfSHRNPW6vU");
    EXPECT_EQ(Cryptor::EncryptString(U8(kNonAscii.c_str())), "o/NCjW45gguhR8fGrW/6H/tK7w==");
    EXPECT_EQ(Cryptor::EncryptString(std::wstring(L"Pässwört € 😀")), L"ozAC/m5OMr2kMxEkXcOu70TSwzMKW+IMLu0=");
    EXPECT_EQ(Cryptor::DecryptString(std::string("g0KJhmRjMtiwQYJQ")), "proxy-secret");
}

TEST(CryptorTest, RoundTripsOfNarrowAndWideTexts) {
    const std::string narrow[] = {
        "", "a", "proxy-secret", U8(kNonAscii.c_str()), std::string("nul\0inside", 10), std::string(1000, 'x')};
    for (const std::string& text : narrow) {
        SCOPED_TRACE(text);
        const std::string enciphered = Cryptor::EncryptString(text);
        EXPECT_EQ(Cryptor::DecryptString(enciphered), text);
        EXPECT_EQ(Cryptor::EncryptString(text), enciphered); // the same input, the same output
        EXPECT_EQ(enciphered.find('\0'), std::string::npos);
        if (!text.empty()) {
            EXPECT_NE(enciphered, text);
        }
    }
    const std::wstring wide[] = {L"",          L"a", L"proxy-secret", L"Pässwört € 😀", std::wstring(L"nul\0inside", 10),
                                 L"\U0010FFFF"};
    for (const std::wstring& text : wide) {
        SCOPED_TRACE(testing::PrintToString(text));
        const std::wstring enciphered = Cryptor::EncryptString(text);
        EXPECT_EQ(Cryptor::DecryptString(enciphered), text);
        for (const wchar_t c : enciphered) EXPECT_LT(c, 0x80); // plain ASCII, safe in any narrow conversion
    }
    EXPECT_EQ(Cryptor::EncryptString(std::string()), "");
    EXPECT_EQ(Cryptor::EncryptString(std::wstring()), L"");
}

TEST(CryptorTest, TheWholeTextIsEnciphered) {
    // A wide text's every UTF-16 byte changes, its second half included:
    // nothing of the text can be read from the stored form.
    const std::wstring text = L"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    const std::wstring enciphered = Cryptor::EncryptString(text);
    EXPECT_EQ(enciphered.find(L"QQBBAEEA"), std::wstring::npos); // Base64 of "A\0A\0A\0"
    EXPECT_EQ(Cryptor::DecryptString(enciphered), text);
}

TEST(CryptorTest, WhatCantBeDecipheredGivesTheEmptyText) {
    struct Case {
        const char* name;
        std::string stored;
    } narrow[] = {
        {"raw cipher bytes of an older form", "\x83\x42\x89\x86"},
        {"length not a multiple of four", "g0KJhmRjMtiwQYJ"},
        {"a character outside the alphabet", "g0KJhmRjMtiwQY*Q"},
        {"white space", "g0KJhmRj MtiwQYJQ"},
        {"padding in the middle", "g0==hmRjMtiwQYJQ"},
        {"non-canonical padding bits", "o/NCjW45gguhR8fGrW/6H/tK7x=="},
        {"deciphers to no UTF-8", "AAAA"},
    };
    for (const Case& c : narrow) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cryptor::DecryptString(c.stored), "");
    }
    // Wide: an odd number of bytes, a lone surrogate, a character outside ASCII.
    EXPECT_EQ(Cryptor::DecryptString(std::wstring(L"g0KJ")), L"");
    EXPECT_EQ(Cryptor::DecryptString(std::wstring(L"g0KJhmRjMtiwQYJQ\u00e9")), L"");
    // The key stream starts 0xF3 0x30 (the golden vectors with 'p' = 0x70):
    // "zug=" holds the unit 0xD83D alone, "8+w=" the unit 0xDC00 alone.
    EXPECT_EQ(Cryptor::DecryptString(std::wstring(L"zug=")), L"");
    EXPECT_EQ(Cryptor::DecryptString(std::wstring(L"8+w=")), L"");
}

TEST(CryptorTest, TextsThatCantComeBackAreNotEnciphered) {
    EXPECT_EQ(Cryptor::EncryptString(std::string("\xff\xfe")), ""); // not UTF-8
    EXPECT_EQ(Cryptor::EncryptString(std::wstring(1, static_cast<wchar_t>(0xD800))), L"");
    EXPECT_EQ(Cryptor::EncryptString(std::wstring(1, static_cast<wchar_t>(0x110000))), L"");
}

TEST(CryptorTest, TheKeyMaterialIsASetting) {
    const std::string builtIn = Cryptor::EncryptString(std::string("proxy-secret"));
    Cryptor::SetKeyMaterial({"another user password", "Delvaris", "00000000000000000000000000000000"});
    const std::string other = Cryptor::EncryptString(std::string("proxy-secret"));
    EXPECT_NE(other, builtIn);
    EXPECT_EQ(Cryptor::DecryptString(other), "proxy-secret");
    Cryptor::ResetKeyMaterial();
    EXPECT_EQ(Cryptor::EncryptString(std::string("proxy-secret")), builtIn);
}
