// Asking where to save a file: the proposed name, the dialog's texts and
// filter, and what comes back for cancelled, writable and unwritable
// choices. The save dialog and the message box are answered through the
// toolkit's dialog-testing hook.
#include <aquagui/widgets/gui_utils.h>

#include "widgets_support.h"

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/testing.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using widgettest::WidgetFrame;

// What the save dialog showed when it was opened.
struct SaveDialogSeen {
    wxString message;
    wxString directory;
    wxString fileName;
    wxString filter;
    long style = 0;
    // Counts openings and is not reset by the answering class, so a record used for several
    // dialogs adds them up while its texts are those of the last one.
    int shown = 0;
};

// Answers the save dialog with a path (or cancels it) and records its texts.
class ExpectSaveDialog : public wxExpectModalBase<wxFileDialog, ExpectSaveDialog> {
public:
    // `seen` is not owned and must outlive the dialog call.
    ExpectSaveDialog(const wxString& path, int answer, SaveDialogSeen* seen)
        : m_path(path), m_answer(answer), m_seen(seen) {}

protected:
    // The toolkit declares this method const, so what it saw is written through the pointer. The
    // texts are read before SetPath, which would replace the proposed directory and file name.
    int OnInvoked(wxFileDialog* dialog) const override {
        ++m_seen->shown;
        m_seen->message = dialog->GetMessage();
        m_seen->directory = dialog->GetDirectory();
        m_seen->fileName = dialog->GetFilename();
        m_seen->filter = dialog->GetWildcard();
        m_seen->style = dialog->GetWindowStyle();
        if (m_answer == wxID_OK) dialog->SetPath(m_path);
        return m_answer;
    }

private:
    wxString m_path;
    int m_answer;
    SaveDialogSeen* m_seen;
};

// Answers the message box and records its texts.
class ExpectQuestion : public wxExpectModalBase<wxMessageDialog, ExpectQuestion> {
public:
    // The two strings belong to the caller and are overwritten each time the question appears.
    ExpectQuestion(int answer, wxString* caption, wxString* message)
        : m_answer(answer), m_caption(caption), m_message(message) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *m_caption = dialog->GetTitle();
        *m_message = dialog->GetMessage();
        return m_answer;
    }

private:
    int m_answer;
    wxString* m_caption;
    wxString* m_message;
};

wxString Str(const std::filesystem::path& path) { return wxString::FromUTF8(path.string()); }

class FileNameCreatorTest : public WidgetFrame {
protected:
    // Runs one request with a single save dialog and nothing else expected. The title ends in a
    // blank because the project name is appended to it directly, the temporary folder is the
    // starting directory, and "project" is the fallback name.
    wxFileName Ask(const wxString& name, const wxString& extension, SaveDialogSeen* seen, const wxString& answerPath,
                   int answer = wxID_OK) {
        wxFileName result;
        // The result is assigned inside the macro because the macro takes an expression to run and
        // returns nothing itself.
        wxTEST_DIALOG(result = FileNameCreator()(frame, wxS("Save the project "), name, extension, Str(dir.Path()),
                                                 wxS("project")),
                      ExpectSaveDialog(answerPath, answer, seen));
        return result;
    }

    testsupport::TempDir dir;
};

TEST_F(FileNameCreatorTest, ProposedFileNames) {
    const wxString long80 = wxString('a', 80);
    struct Case {
        const char* name;
        wxString projectName;
        wxString extension;
        wxString expectedFile;
    };
    // In "Plant A/B: test" the slash becomes one blank, and the colon becomes another next to the
    // blank already there, hence two before "test". Trailing blanks go before the cut, not after
    // it: 71 letters, a slash and "c" make 73 characters, and cutting to 72 leaves the blank at
    // the end. The extension is put in lower case.
    const Case cases[] = {
        {"a run of other characters is one blank", wxS("Plant A/B: test"), wxS("PDF"), wxS("Plant A B  test.pdf")},
        {"allowed punctuation stays", wxS("RO_2+3-x.y#1$"), wxS("pdf"), wxS("RO_2+3-x.y#1$.pdf")},
        {"leading others give no blank", wxS("//plant"), wxS("pdf"), wxS("plant.pdf")},
        {"a leading blank is kept", wxS(" plant"), wxS("pdf"), wxS(" plant.pdf")},
        {"trailing blanks go", wxS("plant : "), wxS("pdf"), wxS("plant.pdf")},
        {"only others: the fallback", wxString::FromUTF8("äöü//"), wxS("Pdf"), wxS("project.pdf")},
        {"empty name: the fallback", wxString(), wxS("xlsx"), wxS("project.xlsx")},
        {"cut to 72", long80, wxS("pdf"), wxString('a', 72) + wxS(".pdf")},
        {"a blank at the 72nd place remains", wxString('b', 71) + wxS("/c"), wxS("pdf"),
         wxString('b', 71) + wxS(" .pdf")},
        {"umlauts inside", wxString::FromUTF8("Kläranlage Süd"), wxS("pdf"), wxS("Kl ranlage S d.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveDialogSeen seen;
        // Cancelling is enough here: the proposal is read from the dialog record, and the
        // cancelled request must give a name that is not OK.
        EXPECT_FALSE(Ask(c.projectName, c.extension, &seen, wxString(), wxID_CANCEL).IsOk());
        EXPECT_EQ(seen.fileName, c.expectedFile);
    }
}

TEST_F(FileNameCreatorTest, DialogTextsAndFilter) {
    struct Case {
        const char* name;
        wxString projectName;
        wxString expectedMessage;
    };
    const wxString fifty = wxString('x', 50);
    // The limit applies to the project name alone, not to the whole message: 50 characters pass
    // unchanged, and with 51 the last one gives way to three dots.
    const Case cases[] = {
        {"short name in full", wxS("Plant A"), wxS("Save the project Plant A")},
        {"50 characters in full", fifty, wxS("Save the project ") + fifty},
        {"51 characters: 50 and ...", fifty + wxS("y"), wxS("Save the project ") + fifty + wxS("...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveDialogSeen seen;
        Ask(c.projectName, wxS("pdf"), &seen, wxString(), wxID_CANCEL);
        EXPECT_EQ(seen.message, c.expectedMessage);
        EXPECT_EQ(seen.filter, wxS("Delvaris PDF Files (*.pdf)|*.pdf"));
        EXPECT_EQ(seen.directory, Str(dir.Path()));
        // Tested as single bits, since the dialog may carry other style flags too.
        EXPECT_TRUE(seen.style & wxFD_SAVE);
        EXPECT_TRUE(seen.style & wxFD_OVERWRITE_PROMPT);
    }
    // Created after the English cases, which would otherwise get the translated filter, and kept
    // until the test ends.
    guitest::GermanWidgetTexts german;
    ASSERT_TRUE(german.Ok());
    SaveDialogSeen seen;
    Ask(wxS("x"), wxS("Xlsx"), &seen, wxString(), wxID_CANCEL);
    // "Xlsx" appears in upper case in the description and in lower case in the pattern,
    // independent of how the caller wrote it.
    EXPECT_EQ(seen.filter, wxS("Delvaris XLSX Dateien (*.xlsx)|*.xlsx"));
}

TEST_F(FileNameCreatorTest, WritableChoicesComeBack) {
    const auto existing = dir.File("existing.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(existing, "%PDF"));
    struct Case {
        const char* name;
        std::filesystem::path path;
    };
    const Case cases[] = {
        {"a new file in a writable folder", dir.File("new.pdf")},
        {"an existing writable file", existing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveDialogSeen seen;
        const wxFileName result = Ask(wxS("Plant"), wxS("pdf"), &seen, Str(c.path));
        EXPECT_EQ(result.GetFullPath(), Str(c.path));
        // One dialog means the choice was accepted at once. A question about an unwritable file
        // would also fail the test, because Ask announces none.
        EXPECT_EQ(seen.shown, 1);
    }
}

// Makes a file that not even the super-user can write (the immutable flag),
// or, for other users, a read-only file; undone when it goes.
class UnwritableFile {
public:
    // Permission bits do not stop the super-user, hence the immutable flag for that account. Not
    // every file system supports the flag, so the command's result is kept and Ok has to be asked
    // before the file is used.
    explicit UnwritableFile(const std::filesystem::path& path) : m_path(path) {
        testsupport::WriteFileBytes(path, "%PDF");
        if (geteuid() == 0) {
            int status = -1;
            testsupport::RunCommand("chattr +i '" + path.string() + "' 2>&1", &status);
            m_immutable = status == 0;
        } else {
            chmod(path.c_str(), 0444);
        }
    }
    // The immutable flag has to go first: while it is set the mode cannot be changed and the file
    // cannot be deleted with its temporary folder.
    ~UnwritableFile() {
        if (m_immutable) testsupport::RunCommand("chattr -i '" + m_path.string() + "' 2>&1");
        chmod(m_path.c_str(), 0644);
    }
    // Asks the system about the real outcome instead of relying on the steps in the constructor.
    bool Ok() const { return access(m_path.c_str(), W_OK) != 0; }

private:
    std::filesystem::path m_path;
    bool m_immutable = false;
};

TEST_F(FileNameCreatorTest, UnwritableChoicesAreNeverReturned) {
    // The folder's name ends in .pdf, so only its being a folder can make the choice unusable.
    const auto folder = dir.File("a folder.pdf");
    std::filesystem::create_directory(folder);
    UnwritableFile locked(dir.File("locked.pdf"));
    struct Case {
        const char* name;
        std::filesystem::path path;
        bool needsLockedFile;
    };
    const Case cases[] = {
        {"a file in a folder that does not exist", dir.File("missing/new.pdf"), false},
        {"a folder of that name", folder, false},
        {"an existing file that cannot be written", dir.File("locked.pdf"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded as a failure instead of being skipped silently, while the remaining cases still
        // run.
        if (c.needsLockedFile && !locked.Ok()) {
            ADD_FAILURE() << "could not make a file unwritable here";
            continue;
        }
        SaveDialogSeen seen;
        wxString caption;
        wxString message;
        wxFileName result;
        // No: nothing comes back.
        wxTEST_DIALOG(
            result = FileNameCreator()(frame, wxS("Save "), wxS("Plant"), wxS("pdf"), Str(dir.Path()), wxS("project")),
            ExpectSaveDialog(Str(c.path), wxID_OK, &seen), ExpectQuestion(wxID_NO, &caption, &message));
        EXPECT_FALSE(result.IsOk()) << result.GetFullPath();
        // The caption is the same whatever title the caller passed for the save dialog, here "Save
        // ".
        EXPECT_EQ(caption, wxS("Printing Project as PDF"));
        EXPECT_EQ(message,
                  wxS("File '") + Str(c.path) + wxS("' is not writable!\n\nDo you want to choose another file?"));

        // Yes: the save dialog again; a writable choice then comes back.
        const auto fine = dir.File("fine.pdf");
        SaveDialogSeen second;
        // The expected dialogs are used up in the order given: save, question, save. An additional
        // or missing one fails the test.
        wxTEST_DIALOG(
            result = FileNameCreator()(frame, wxS("Save "), wxS("Plant"), wxS("pdf"), Str(dir.Path()), wxS("project")),
            ExpectSaveDialog(Str(c.path), wxID_OK, &seen), ExpectQuestion(wxID_YES, &caption, &message),
            ExpectSaveDialog(Str(fine), wxID_OK, &second));
        EXPECT_EQ(result.GetFullPath(), Str(fine));
        EXPECT_EQ(second.shown, 1);

        // Yes, then cancel: nothing comes back.
        wxTEST_DIALOG(
            result = FileNameCreator()(frame, wxS("Save "), wxS("Plant"), wxS("pdf"), Str(dir.Path()), wxS("project")),
            ExpectSaveDialog(Str(c.path), wxID_OK, &seen), ExpectQuestion(wxID_YES, &caption, &message),
            ExpectSaveDialog(wxString(), wxID_CANCEL, &second));
        // `result` still held fine.pdf from the step before, so this also shows that a cancelled
        // second dialog returns an empty name and not the earlier choice.
        EXPECT_FALSE(result.IsOk());
    }
}

} // namespace
