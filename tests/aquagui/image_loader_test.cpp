// Images from the image archive: entry names, types, failures, and the
// archive handler that is added only once.
#include <aquagui/controls/image_loader.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the toolkit's list of file-system handlers.
struct HandlerCount : wxFileSystem {
    // The handler list is a protected static member of wxFileSystem, so a derived type can read it
    // without creating an object.
    static std::size_t Get() { return m_Handlers.GetCount(); }
};

// Encodes a picture of one colour in memory. PNG is lossless, so the red value given here comes
// back unchanged after loading and can identify the picture.
std::string PngBytes(int width, int height, unsigned char red) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, 10, 20);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The line "2 2 1 1" means 2 pixels wide, 2 high, 1 colour and 1 character per pixel; each "aa" is
// therefore one row of two green pixels.
const char* const kXpm = "/* XPM */\n"
                         "static const char *dot[] = {\n"
                         "\"2 2 1 1\",\n"
                         "\"a c #00FF00\",\n"
                         "\"aa\",\n"
                         "\"aa\"};\n";

// Writes the entries in the order given, under exactly the names given: a slash in a name is the
// only thing that makes a sub-folder.
void WriteArchive(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    wxFFileOutputStream out(wxString::FromUTF8(file.string()));
    ASSERT_TRUE(out.IsOk());
    wxZipOutputStream zip(out);
    for (const auto& [name, bytes] : entries) {
        ASSERT_TRUE(zip.PutNextEntry(wxString::FromUTF8(name)));
        zip.Write(bytes.data(), bytes.size());
    }
    // Closing the zip writes its central directory to the file stream, so it has to come before
    // the file itself is closed.
    ASSERT_TRUE(zip.Close());
    ASSERT_TRUE(out.Close());
}

class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Image handlers belong to the whole process while SetUp runs before each test, so they
        // are added only where they are not yet registered. wxImage takes ownership of them.
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
        if (wxImage::FindHandler(wxBITMAP_TYPE_XPM) == nullptr) wxImage::AddHandler(new wxXPMHandler);
        // A folder name that a URL must escape.
        folder = dir.Path() / "data #1";
        fs::create_directories(folder);
        WriteArchive(folder / "aquabase.zrc", {{"icons/ok.png", PngBytes(4, 3, 200)},
                                               {"upper.PNG", PngBytes(2, 2, 100)},
                                               {"dot.xpm", kXpm},
                                               {"broken.png", "not a picture"}});
        // The data path is static and outlives the fixture. It is saved here and put back in
        // TearDown, otherwise later tests would look in a temporary folder that is gone.
        savedPath = ImageLoader::m_dataPath;
        ImageLoader::Init(wxString::FromUTF8(folder.string()));
    }
    void TearDown() override { ImageLoader::Init(savedPath); }

    testsupport::TempDir dir;
    fs::path folder;
    wxString savedPath;
};

TEST_F(ImageLoaderTest, EntriesByNameAndType) {
    struct Case {
        const char* name;
        bool loads;
        int width;
    };
    // The width is checked only where a picture loads. "ok.png" exists in the archive only below
    // icons/, so it must not be found by its bare name.
    const Case cases[] = {
        {"icons/ok.png", true, 4},                          // sub-folders are paths inside the archive
        {"dot.xpm", true, 2},      {"upper.PNG", false, 0}, // the extension test is case-sensitive: read as XPM
        {"missing.png", false, 0}, {"broken.png", false, 0}, {"ok.png", false, 0}, // no search outside the given path
    };
    wxLogNull quiet; // the toolkit reports unreadable pictures itself
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage image = ImageLoader::LoadImageResource(wxString::FromUTF8(c.name));
        EXPECT_EQ(image.IsOk(), c.loads);
        if (c.loads) {
            EXPECT_EQ(image.GetWidth(), c.width);
        }
    }
}

// '#' would chain another file-system location and ':' name a protocol.
TEST_F(ImageLoaderTest, NamesThatLeaveTheArchiveAreRefused) {
    const fs::path outside = dir.Path() / "outside.png";
    ASSERT_TRUE(testsupport::WriteFileBytes(outside, PngBytes(5, 5, 1)));
    // The file behind this URL exists and is a valid PNG, so the refusal cannot be put down to a
    // missing or broken picture.
    const std::string url = wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(outside.string()))).utf8_string();
    const std::string names[] = {
        "x.zip#zip:icons/ok.png", "icons/ok.png#zip:icons/ok.png", url, "file:" + outside.string(), "memory:ok.png",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The start width of 1 differs from both pictures that a name could reach, 5 for the
        // outside file and 4 for icons/ok.png, so a load that slipped through would show.
        wxImage image(1, 1);
        EXPECT_FALSE(ImageLoader::LoadImageResource(image, wxString::FromUTF8(name), wxBITMAP_TYPE_PNG));
        EXPECT_EQ(image.GetWidth(), 1) << "the image stays as it was";
    }
}

// The image is valid before the call, so IsOk() on it says nothing about the load; only the return
// value does. The width stays 7 after the failure and becomes 4 after the success.
TEST_F(ImageLoaderTest, AFailedLoadIsNoSuccessEvenWithAValidImage) {
    wxImage image(7, 7);
    EXPECT_FALSE(ImageLoader::LoadImageResource(image, wxS("missing.png"), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(image.GetWidth(), 7);
    EXPECT_TRUE(ImageLoader::LoadImageResource(image, wxS("icons/ok.png"), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(image.GetWidth(), 4);
}

TEST_F(ImageLoaderTest, TwoLoadsGiveIndependentImages) {
    wxImage first = ImageLoader::LoadImageResource(wxS("icons/ok.png"));
    const wxImage second = ImageLoader::LoadImageResource(wxS("icons/ok.png"));
    ASSERT_TRUE(first.IsOk() && second.IsOk());
    // Changes one pixel of the first image only. If both used the same pixel memory, the second
    // would now read 1 instead of the 200 it was drawn with.
    first.SetRGB(0, 0, 1, 2, 3);
    EXPECT_EQ(second.GetRed(0, 0), 200);
}

TEST_F(ImageLoaderTest, TheArchiveHandlerIsAddedOnlyOnce) {
    ASSERT_TRUE(ImageLoader::LoadImageResource(wxS("icons/ok.png")).IsOk());
    // Counted after a first load, because that load may be the one that adds the handler. From
    // here on the number must not grow, whether a load succeeds or fails.
    const std::size_t afterFirst = HandlerCount::Get();
    for (int i = 0; i < 5; ++i) ImageLoader::LoadImageResource(wxS("icons/ok.png"));
    {
        wxLogNull quiet;
        ImageLoader::LoadImageResource(wxS("missing.png"));
    }
    EXPECT_EQ(HandlerCount::Get(), afterFirst);
}

TEST_F(ImageLoaderTest, TheDataFolderIsReadOnEveryLoad) {
    ImageLoader::Init(wxString()); // the archive at the file-system root, which has none
    EXPECT_FALSE(ImageLoader::LoadImageResource(wxS("icons/ok.png")).IsOk());
    ImageLoader::Init(wxString::FromUTF8((dir.Path() / "elsewhere").string()));
    EXPECT_FALSE(ImageLoader::LoadImageResource(wxS("icons/ok.png")).IsOk());
    // Going back to the first folder shows that the two failures before it are not remembered.
    ImageLoader::Init(wxString::FromUTF8(folder.string()));
    EXPECT_TRUE(ImageLoader::LoadImageResource(wxS("icons/ok.png")).IsOk());
}

TEST(ImageLoaderBase64, TextThatIsNoPictureGivesAnInvalidBitmap) {
    wxLogNull quiet;
    // The last text is well-formed base64 (eight characters with one pad, so 5 bytes), which makes
    // it a case of readable data that is no picture.
    for (const char* text : {"", "not base64 at all!", "aGVsbG8="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ImageLoader::FromBase64(wxString::FromUTF8(text)).IsOk());
    }
}

} // namespace
