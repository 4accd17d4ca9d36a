#pragma once
// Pictures for drawings written by tests: an image as the base64 PNG text
// that an SVG image element embeds.
#include <gtest/gtest.h>

#include <wx/base64.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <string>

namespace testsupport {

/// The base64 text of `image` saved as PNG.
inline std::string Base64Png(const wxImage& image) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    wxMemoryBuffer bytes(out.GetSize());
    out.CopyTo(bytes.GetWriteBuf(out.GetSize()), out.GetSize());
    bytes.UngetWriteBuf(out.GetSize());
    return std::string(wxBase64Encode(bytes).utf8_str());
}

/// A picture of width x height black pixels (a few kilobytes however large:
/// one colour compresses to almost nothing).
inline std::string BlackPng(int width, int height) { return Base64Png(wxImage(width, height, true)); }

} // namespace testsupport
