#pragma once
// Controls that show fixed texts and follow a language switch: each keeps
// its texts as written in the source language (the key of the translation
// catalogues) and shows their current translation, the toolkit's
// translation or the text itself where there is none. Localize translates
// the kept texts again; every Localize takes a unit-system name so that all
// localisable controls share one signature, and these ignore it.
//
// Every control localises once at the end of its constructor (the search
// control only once a tool tip or Localize comes). GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

class wxToolTip;

/// A button with a translated label and tool tip.
class AQUAGUI_EXPORT DvButton : public wxButton {
public:
    DvButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
             const wxString& name = wxButtonNameStr);

    void Localize(const std::string& unitSystem);

protected:
    /// Keeps the text as the untranslated tool tip and shows its translation.
    void DoSetToolTipText(const wxString& tip) override;
    /// Keeps the object's text and shows a new tool tip with its translation
    /// (the object itself is deleted); null changes nothing.
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void ShowToolTip();

    wxString m_label;
    wxString m_toolTip;
};

/// A bitmap button with a translated tool tip and an optional sibling
/// control the module pairs it with (not owned).
class AQUAGUI_EXPORT DvBitmapButton : public wxBitmapButton {
public:
    DvBitmapButton(wxWindow* parent, int id, const wxBitmap& bitmap, const wxControl* sibling = nullptr,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr,
                   const wxString& toolTip = wxString());

    const wxControl* GetSibling() const { return m_sibling; }
    void Localize(const std::string& unitSystem);

private:
    wxString m_toolTip;
    const wxControl* m_sibling;
};

class AQUAGUI_EXPORT DvRadioButton : public wxRadioButton {
public:
    DvRadioButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = wxRadioButtonNameStr);

    void Localize(const std::string& unitSystem);

private:
    wxString m_label;
};

/// A static text: the translated label followed by a suffix that is never
/// translated (such as ":"), and an optional translated tool tip.
class AQUAGUI_EXPORT DvStaticText : public wxStaticText {
public:
    DvStaticText(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name, const wxString& suffix, const wxString& toolTip);
    /// Default position and size, style 0, empty name, no tool tip.
    DvStaticText(wxWindow* parent, int id, const wxString& label, const wxString& suffix = wxString());

    /// The text becomes the kept label; localises.
    void SetLabelText(const wxString& text);
    /// Shown from the next Localize.
    void SetSuffix(const wxString& suffix);
    /// The text becomes the kept tool tip; localises.
    void SetTranslatableToolTip(const wxString& toolTip);
    void SetFontUnderlined(bool underlined);
    void SetFontWeight(wxFontWeight weight);
    /// An empty kept tool tip leaves the tool tip alone.
    void Localize(const std::string& unitSystem);

private:
    wxString m_label;
    wxString m_suffix;
    wxString m_toolTip;
};

/// A static box sizer whose box label is translated.
class AQUAGUI_EXPORT DvStaticBoxSizer : public wxStaticBoxSizer {
public:
    DvStaticBoxSizer(int orient, wxWindow* parent, const wxString& label);

    void Localize(const std::string& unitSystem) const;

private:
    wxString m_label;
};

/// A search control with a translated tool tip, as wide as its hint (which
/// is shown as given) plus 60 device-independent pixels.
class AQUAGUI_EXPORT DvSearchControl : public wxSearchCtrl {
public:
    DvSearchControl(wxWindow* parent, int id, const wxString& value = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                    const wxValidator& validator = wxDefaultValidator, const wxString& name = wxSearchCtrlNameStr);

    /// Sets the hint, fits the width to it; the toolkit's result.
    bool SetHint(const wxString& hint) override;
    void Localize(const std::string& unitSystem);

protected:
    void DoSetToolTipText(const wxString& tip) override;
    /// Keeps a non-null object's text and hands the object to the toolkit.
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void FitToHint();

    wxString m_toolTip;
};

/// A notebook that keeps its label and the titles of the pages added with
/// AddPage, translates them on Localize and localises the module panels
/// among its pages. Titles of pages inserted otherwise are not kept.
class AQUAGUI_EXPORT DvNotebook : public wxNotebook {
public:
    DvNotebook(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxNotebookNameStr);

    bool AddPage(wxWindow* page, const wxString& text, bool select = false, int imageId = NO_IMAGE) override;
    /// False and nothing changed when `n` is not below the number of kept
    /// titles.
    bool DeletePage(size_t n) override;
    bool RemovePage(size_t n) override;
    bool DeleteAllPages() override;
    /// Label and kept titles translated; every ModulePanelBase page gets
    /// Localize("iso").
    void Localize(const std::string& unitSystem);

private:
    wxString m_label;
    std::vector<wxString> m_titles;
};

/// A panel holding a labelled box with a "Reset" button; the module that
/// uses it binds the button (its wxEVT_BUTTON reaches the panel).
class AQUAGUI_EXPORT AdvancedInputOptions : public wxPanel {
public:
    AdvancedInputOptions(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

private:
    wxString m_label;
};
