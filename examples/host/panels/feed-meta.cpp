// The meta information of feed 1 of the ion-exchange sample project: kind
// of source, water source, country and place, sampling date and comment.
#include "panel_registry.h"

#include <aquagui/compounds/feed_meta_information.h>
#include <aquaproject/project.h>

#include <wx/artprov.h>
#include <wx/clntdata.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>

namespace {

// The rows belong to the object, the windows to the page; the page keeps the
// object as its client data.
class MetaOfPage : public wxClientData {
public:
    // The configuration is taken by value and moved on, so the caller can hand over its own
    // without a copy.
    explicit MetaOfPage(FeedMetaInformationConfig config) : meta(std::move(config)) {}
    FeedMetaInformation meta;
};

const aquahost::PanelRegistration kPanel{{
    .name = "feed-meta",
    .title = "feed meta information: source, country and place, date, comment",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        // A child of the host's window, which deletes it; no other owner is needed.
        auto* page = new wxPanel(parent);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // The row takes the full width but only its own height. The outer sizer owns it from here
        // on, and the page owns the outer sizer.
        outer->Add(row, 0, wxEXPAND | wxALL, 10);
        page->SetSizer(outer);

        // Shared by all six lookups, so that the fields describe the same feed.
        constexpr long kFeed = 1;
        FeedMetaInformationConfig config;
        config.textDetail = project.FindLiquidDetail(wxS("liquid/water.source"), kFeed);
        config.commentDetail = project.FindLiquidDetail(wxS("liquid/comments"), kFeed);
        config.choiceDetail = project.FindLiquidDetail(wxS("liquid/source.kind"), kFeed);
        config.countryDetail = project.FindLiquidDetail(wxS("liquid/country"), kFeed);
        config.placeDetail = project.FindLiquidDetail(wxS("liquid/place"), kFeed);
        config.dateDetail = project.FindLiquidDetail(wxS("liquid/sampling.date"), kFeed);
        config.textLabel = wxS("Water source");
        config.choiceLabel = wxS("Kind of source");
        config.countryLabel = wxS("Country");
        config.placeLabel = wxS("Place");
        config.dateLabel = wxS("Sampling date");
        // The six ids differ from each other so that events of the controls can be told apart.
        config.textId = 7101;
        config.commentButtonId = 7102;
        config.choiceId = 7103;
        config.countryId = 7104;
        config.placeId = 7105;
        config.dateId = 7106;
        // One image for a feed without a comment and one for a feed with it, both asked for in 16
        // by 16 pixels so that they are interchangeable on the button.
        config.noCommentBitmap = wxArtProvider::GetBitmap(wxART_NEW, wxART_BUTTON, wxSize(16, 16));
        config.commentBitmap = wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_BUTTON, wxSize(16, 16));
        config.commentToolTip = wxS("Comment on this water");
        // The parent and the sizer belong together: the row is already part of this page's layout,
        // so windows added to it must be children of the page.
        config.parent = page;
        config.sizer = row;
        // Each entry pairs a number with its label; the numbers start at 1.
        config.choiceItems = {
            {1, wxS("Well water")}, {2, wxS("Surface water")}, {3, wxS("Sea water")}, {4, wxS("Municipal water")}};
        // Here the first part is a two-letter country code and the second the name to show.
        config.countries = {{wxS("DE"), wxS("Germany")},
                            {wxS("FR"), wxS("France")},
                            {wxS("NL"), wxS("Netherlands")},
                            {wxS("US"), wxS("United States")}};
        // The page takes ownership and deletes the object when it is destroyed itself. The
        // configuration has been moved from and must not be read after this.
        page->SetClientObject(new MetaOfPage(std::move(config)));
        // The sizer was set while the row was still empty, so the layout is worked out again now.
        page->Layout();
        return page;
    },
    .frameSize = {760, 300},
}};

} // namespace
