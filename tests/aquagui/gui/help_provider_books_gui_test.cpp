// The help provider: which book it loads for a language folder, how it
// switches books, how it fails, and how it takes and gives back the
// process-wide context-help slot. The books are real HTML help books built
// by the test. (The toolkit's help controller needs a display even before it
// shows anything.)
#include <aquagui/widgets/dv_helpfileprovider.h>

#include "../help_book_writer.h"

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/cshelp.h>
#include <wx/html/helpctrl.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The controller the process-wide context help is bound to.
wxHtmlHelpController* InstalledController() {
    // Null both when nothing is installed and when the installed provider is of another kind, such
    // as the wxSimpleHelpProvider some tests put in the slot, since either cast then yields null.
    auto* provider = dynamic_cast<wxHelpControllerHelpProvider*>(wxHelpProvider::Get());
    return provider == nullptr ? nullptr : dynamic_cast<wxHtmlHelpController*>(provider->GetHelpController());
}

// Titles of the books the installed controller searches, in order.
std::vector<wxString> LoadedBooks() {
    // The length of the list doubles as the index of the next book, so no separate counter is
    // kept. Without an installed controller the list stays empty, which matches no expected list
    // in these tests.
    std::vector<wxString> titles;
    if (wxHtmlHelpController* controller = InstalledController())
        for (const wxHtmlBookRecArray& books = controller->GetHelpData()->GetBookRecArray();
             titles.size() < books.GetCount();)
            titles.push_back(books.Item(titles.size()).GetTitle());
    return titles;
}

std::vector<wxString> Books(std::initializer_list<const char*> titles) {
    std::vector<wxString> result;
    for (const char* title : titles) result.push_back(wxString::FromUTF8(title));
    return result;
}

class HelpProviderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(wxHelpProvider::Get(), nullptr) << "a test left a provider behind"; }
    // Set() hands back the provider it replaces, and the caller then owns it. Deleting it frees
    // whatever a test left installed and leaves the slot empty, as the check in SetUp() demands of
    // the next test; deleting null does nothing.
    void TearDown() override { delete wxHelpProvider::Set(nullptr); }

    // Books in these sub-folders of the locale path ("" = the path itself),
    // each titled "<folder or root> help".
    static void MakeBooks(const fs::path& base, std::initializer_list<const char*> folders) {
        for (const char* folder : folders) {
            const wxString marker = *folder == 0 ? wxString(wxS("root")) : wxString::FromUTF8(folder);
            // An empty folder adds no level to the path: "" gives <base>/delvaris6.htb, "de" gives
            // <base>/de/delvaris6.htb. A failed ASSERT here leaves only this helper; the calling
            // test goes on.
            ASSERT_TRUE(helpbook::WriteProductBook(base / folder / "delvaris6.htb", marker));
        }
    }
    void MakeBooks(std::initializer_list<const char*> folders) { MakeBooks(locale.Path(), folders); }
    std::string Locale() const { return locale.Path().string(); }

    testsupport::TempDir locale;
};

TEST_F(HelpProviderTest, BookOfTheFolderOrTheOneBesideIt) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> books;
        const char* folder;
        std::vector<wxString> expected;
    };
    // The lists in `books` refer to arrays that live as long as `cases` itself. Copying such a
    // list somewhere that outlives the table would leave it pointing at nothing.
    const Case cases[] = {
        {"the folder's book", {"", "en", "de"}, "de", Books({"de help"})},
        {"no such folder: the book beside it", {"", "en", "de"}, "fr", Books({"root help"})},
        {"only the book beside it, any folder", {""}, "en", Books({"root help"})},
        {"an empty folder name is the book beside it", {"", "de"}, "", Books({"root help"})},
        {"only a folder's book", {"de"}, "de", Books({"de help"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory instead of the fixture's, otherwise a book written for
        // an earlier case could be found by a later one. The provider is declared after it and so
        // goes first, before its directory object.
        testsupport::TempDir base;
        MakeBooks(base.Path(), c.books);
        DVHelpFileProvider provider(base.Path().string(), c.folder);
        EXPECT_EQ(LoadedBooks(), c.expected);
    }
}

TEST_F(HelpProviderTest, ChangingTheBookSearchesOnlyTheNewOne) {
    MakeBooks({"", "en", "de"});
    DVHelpFileProvider provider(Locale(), "en");
    struct Step {
        const char* folder;
        bool expectedResult;
        std::vector<wxString> expected;
    };
    // All steps run on one provider, and each asks for a book other than the one loaded: en, de,
    // root, en, root. The whole list of titles is compared, so a book that stayed loaded would
    // show up as a second title.
    const Step steps[] = {
        {"de", true, Books({"de help"})},
        {"fr", true, Books({"root help"})},
        {"en", true, Books({"en help"})},
        {"", true, Books({"root help"})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.folder);
        EXPECT_EQ(provider.ChangeHelpFile(step.folder), step.expectedResult);
        EXPECT_EQ(LoadedBooks(), step.expected);
    }
}

TEST_F(HelpProviderTest, AFailedChangeKeepsTheBook) {
    MakeBooks({"de"});
    DVHelpFileProvider provider(Locale(), "de");
    // Only "de" has a book and there is none in the locale path itself, so "fr" finds neither its
    // own nor one to fall back on.
    EXPECT_FALSE(provider.ChangeHelpFile("fr"));
    EXPECT_EQ(LoadedBooks(), Books({"de help"}));

    // A file of that name that is no book.
    fs::create_directories(locale.File("en"));
    // Unlike "fr" above, the file exists now, so this change can fail only on its content.
    ASSERT_TRUE(testsupport::WriteFileBytes(locale.File("en") / "delvaris6.htb", "not a zip"));
    EXPECT_FALSE(provider.ChangeHelpFile("en"));
    EXPECT_EQ(LoadedBooks(), Books({"de help"}));
}

TEST_F(HelpProviderTest, ConstructionFailures) {
    // Serves as a marker: the slot must hold this very pointer after each failed construction. It
    // is still installed at the end, so TearDown() deletes it.
    auto* previous = new wxSimpleHelpProvider;
    wxHelpProvider::Set(previous);
    try {
        DVHelpFileProvider provider("", "de");
        ADD_FAILURE() << "an empty locale path was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "DVHelpFileProvider: localePath must not be empty");
    }
    // std::invalid_argument is not a std::runtime_error, so the two handlers also tell a rejected
    // argument from a book that could not be loaded.
    EXPECT_EQ(wxHelpProvider::Get(), previous) << "nothing installed before the check";

    try {
        DVHelpFileProvider provider(Locale(), "de");
        ADD_FAILURE() << "a locale path without books was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "DVHelpFileProvider: Failed to load default help file");
    }
    EXPECT_EQ(wxHelpProvider::Get(), previous) << "a failed construction installs nothing";

    // There is no "de" folder, so the provider comes to this file beside it. It begins with the
    // letters a zip archive begins with, but nothing of an archive follows.
    ASSERT_TRUE(testsupport::WriteFileBytes(locale.File("delvaris6.htb"), "PK but no zip"));
    EXPECT_THROW(DVHelpFileProvider(Locale(), "de"), std::runtime_error) << "a file that is no book";
    EXPECT_EQ(wxHelpProvider::Get(), previous);
}

TEST_F(HelpProviderTest, FileSystemErrorsPassThrough) {
    const fs::path file = locale.File("plain");
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "x"));
    // A path through a plain file reads as "does not exist".
    EXPECT_THROW(DVHelpFileProvider((file / "x").string(), "de"), std::runtime_error);
    // A name longer than any the system takes: the test itself fails.
    const std::string tooLong(5000, 'a');
    // filesystem_error is itself a runtime_error, so the narrower type is what tells the system's
    // own error from the provider's. 5000 characters is far over the 255 bytes Linux file systems
    // commonly allow for one name.
    EXPECT_THROW(DVHelpFileProvider("/" + tooLong, "de"), std::filesystem::filesystem_error);
}

TEST_F(HelpProviderTest, ContextHelpSlotIsTakenAndGivenBack) {
    MakeBooks({""});
    struct Case {
        const char* name;
        bool previousProvider;
    };
    const Case cases[] = {{"over an empty slot", false}, {"over another provider", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxHelpProvider* previous = c.previousProvider ? new wxSimpleHelpProvider : nullptr;
        // The slot is empty at this point, through SetUp() in the first round and the delete at
        // the end of the loop in the second, so the pointer Set() returns can be dropped.
        wxHelpProvider::Set(previous);
        {
            // The inner scope ends the provider's life before the slot is checked below. The empty
            // folder name selects the root book even in the second round, when the "de" book of
            // the first is already there.
            DVHelpFileProvider provider(Locale(), "");
            ASSERT_NE(InstalledController(), nullptr);
            EXPECT_NE(wxHelpProvider::Get(), previous);
            // After a change, context help uses the new book too.
            MakeBooks({"de"});
            ASSERT_TRUE(provider.ChangeHelpFile("de"));
            EXPECT_EQ(LoadedBooks(), Books({"de help"}));
        }
        EXPECT_EQ(wxHelpProvider::Get(), previous) << "the replaced provider is back, not leaked";
        // Deletes the wxSimpleHelpProvider of the second case; in the first case the slot holds
        // null and nothing happens.
        delete wxHelpProvider::Set(nullptr);
    }
}

TEST_F(HelpProviderTest, AProviderReplacedByOthersIsTheirs) {
    MakeBooks({""});
    wxHelpProvider* ours = nullptr;
    auto* theirs = new wxSimpleHelpProvider;
    {
        DVHelpFileProvider provider(Locale(), "");
        // Set() passes ownership of the replaced provider to the test. It is deleted only after
        // the scope, so it is still a valid object while the DVHelpFileProvider is destroyed;
        // `theirs` is left for TearDown().
        ours = wxHelpProvider::Set(theirs);
        ASSERT_NE(ours, nullptr);
    }
    EXPECT_EQ(wxHelpProvider::Get(), theirs) << "a provider installed by others stays";
    delete ours;
}

} // namespace
