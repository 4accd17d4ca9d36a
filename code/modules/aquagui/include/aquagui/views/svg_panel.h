#pragma once
// A panel that shows one plant drawing, scaled to the panel but never below
// its own size (its minimum size is the drawing's), with the project values
// of its replacement mappings in the unit system it is told. It owns its
// parser and renderer; the drawing is parsed once when it is set, painted
// once for its size, units, language and values, and shown again from the
// picture the renderer keeps, through a double-buffered paint DC. GUI thread
// only.
#include <aquagui/aquagui_export.h>
#include <aquagui/views/svg_parser.h>
#include <aquagui/views/svg_renderer.h>

#include <aquacommon/svg/svg_graphic_info.h>

#include <wx/panel.h>

#include <memory>

class wxPaintEvent;
class wxSizeEvent;

class AQUAGUI_EXPORT SvgPanel : public wxPanel {
public:
    /// Creates the window, then a parser and the renderer over the record
    /// (which parses the drawing at once).
    SvgPanel(const SvgGraphicInfo<ArchiveLoadPolicy>& graphic, wxWindow* parent, wxWindowID id = wxID_ANY,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
             const wxString& name = wxPanelNameStr);
    ~SvgPanel() override;
    SvgPanel(const SvgPanel&) = delete;
    SvgPanel& operator=(const SvgPanel&) = delete;

    /// Shows another drawing (parsed again; the scale stays until the next
    /// size event) and repaints.
    void SetGraphic(const SvgGraphicInfo<ArchiveLoadPolicy>& graphic);
    /// Shows the replaced texts in that unit system and repaints.
    void UpdateUnits(const wxString& unitSystem);
    /// Repaints with the texts translated anew.
    void Localize();
    /// The drawing's own size (0 × 0 when it gave nothing to draw); the
    /// window's size without a renderer.
    wxSize GetMinSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    /// Wider than the drawing only: the drawing keeps its scaled height.
    void FitOneSide(int width, int height, const wxSize& canvas);

    // The renderer refers to the parser holder, so it is declared after it
    // and goes first.
    std::unique_ptr<SvgParserBase> m_parser;
    std::unique_ptr<SvgRenderer<ArchiveLoadPolicy>> m_renderer;
};
