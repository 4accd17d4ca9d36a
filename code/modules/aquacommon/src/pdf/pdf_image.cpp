// Images of the PDF layer: read through wxImage, kept once per name.
#include "pdf_impl.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>

using namespace aquacommon::pdf;

namespace {

// Turns image files and wxImage objects into cairo surfaces, keeps them in the document's m_images
// and paints them on the current canvas. Both Image methods look the name up first; only on a miss
// do they decode or encode, and LoadImage then builds the entry that PlaceImage scales and draws.
// The name alone is the key, shared by files and in-memory images, so a name used again shows the
// picture first stored under it. Without a canvas nothing is loaded.
void EnsureImageHandlers() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF)) wxImage::AddHandler(new wxGIFHandler);
}

// Fails on an empty file and on a short read; after a short read the buffer already has its full
// size, so its content counts only when true is returned.
bool ReadFile(const wxString& name, std::string& bytes) {
    wxLogNull quiet;
    wxFFile file;
    if (!file.Open(name, wxS("rb"))) return false;
    const wxFileOffset length = file.Length();
    if (length <= 0) return false;
    bytes.resize(static_cast<size_t>(length));
    return file.Read(bytes.data(), bytes.size()) == bytes.size();
}

// Looks for the two bytes FF D8 that open a JPEG stream, whatever the file's name or MIME type
// says.
bool IsJpeg(const std::string& bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
}

} // namespace

// Returns a pointer into m_images, which later insertions leave valid because a std::map doesn't
// move its elements. Null means an invalid image or a surface cairo couldn't create; no entry is
// made then, so a later call tries again.
ImageEntry* PdfDocument::Impl::LoadImage(const wxString& key, const wxImage& image, const std::string& jpegBytes) {
    if (!image.IsOk()) return nullptr;
    const int w = image.GetWidth(), h = image.GetHeight();
    const bool alpha = image.HasAlpha() || image.HasMask();
    cairo_surface_t* surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards,
    // or it may go on with stale content.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* rgb = image.GetData();
    const unsigned char* a = image.HasAlpha() ? image.GetAlpha() : nullptr;
    const bool mask = image.HasMask();
    const unsigned char mr = mask ? image.GetMaskRed() : 0, mg = mask ? image.GetMaskGreen() : 0,
                        mb = mask ? image.GetMaskBlue() : 0;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // Widened before the multiplication, so that the pixel index of a very large image
            // doesn't overflow an int.
            const size_t i = static_cast<size_t>(y) * w + x;
            uint32_t r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
            uint32_t alphaValue = a ? a[i] : 255;
            // The mask colour overrides the alpha channel. It has to be compared before the
            // channels are premultiplied, which changes them.
            if (mask && r == mr && g == mg && b == mb) alphaValue = 0;
            // Premultiplied, as cairo keeps it.
            r = r * alphaValue / 255;
            g = g * alphaValue / 255;
            b = b * alphaValue / 255;
            // A red of 200 at alpha 128 becomes 200 * 128 / 255 = 100, so the pixel is 0x80640000.
            // In an RGB24 surface cairo ignores the top byte.
            row[x] = (alphaValue << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    if (!jpegBytes.empty()) {
        // The original JPEG goes into the file as it is.
        void* copy = std::malloc(jpegBytes.size());
        // Cairo keeps the pointer rather than the bytes, so it gets a heap copy that it frees
        // through std::free when the surface lets go of it.
        std::memcpy(copy, jpegBytes.data(), jpegBytes.size());
        cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, static_cast<unsigned char*>(copy), jpegBytes.size(),
                                    std::free, copy);
    }
    // The identifier lets cairo's PDF writer recognise the picture when it is painted repeatedly
    // and embed it once.
    const std::string id = std::string("aqua-image:") + std::string(key.utf8_str());
    void* idCopy = std::malloc(id.size());
    std::memcpy(idCopy, id.data(), id.size());
    cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, static_cast<unsigned char*>(idCopy), id.size(),
                                std::free, idCopy);
    // Expects a key not yet in the map, as both callers ensure: the assignment doesn't destroy a
    // surface held before.
    ImageEntry& entry = m_images[key];
    entry.surface = surface;
    entry.width = w;
    entry.height = h;
    return &entry;
}

void PdfDocument::Impl::PlaceImage(const wxString& key, ImageEntry& entry, double x, double y, double w, double h,
                                   const PdfLink& link) {
    cairo_t* cr = Cr();
    if (!cr) return;
    // Natural size: one pixel per point (72 dpi); one side given keeps the proportions.
    if (w <= 0 && h <= 0) {
        // Dividing by m_k turns points into user units: at 72 / 25.4 per millimetre, 144 pixels
        // come to 50.8 mm.
        w = entry.width / m_k;
        h = entry.height / m_k;
    } else if (w <= 0) {
        // A picture of 400 by 200 pixels given a height of 30 gets a width of 60.
        w = h * entry.width / entry.height;
    } else if (h <= 0) {
        h = w * entry.height / entry.width;
    }
    cairo_matrix_t place;
    // Maps pixels to points on the page, with the picture's top left pixel at (x, y). A picture
    // 400 pixels wide shown 60 mm wide gets 170.08 / 400, about 0.425 points a pixel.
    cairo_matrix_init(&place, w * m_k / entry.width, 0, 0, h * m_k / entry.height, x * m_k, y * m_k);
    // Tested before the context is touched, as a matrix cairo can't invert would put it into its
    // error state. A picture skipped here leaves no log entry and no link.
    if (!Invertible(place) || !Writable(place) || !RectangleWithinReach(x * m_k, y * m_k, w * m_k, h * m_k))
        return; // no room to show it in, or beyond reach
    cairo_save(cr);
    cairo_transform(cr, &place);
    cairo_set_source_surface(cr, entry.surface, 0, 0);
    cairo_rectangle(cr, 0, 0, entry.width, entry.height);
    cairo_fill(cr);
    // Ends the pixel space before the link is set, which is given in user units.
    cairo_restore(cr);
    if (Recording()) Log("image {}", key.utf8_string());
    if (link.IsValid()) m_owner.Link(x, y, w, h, link);
}

bool PdfDocument::Image(const wxString& file, double x, double y, double w, double h, const wxString& mimeType,
                        const PdfLink& link, int /*maskImage*/) {
    Impl& d = *m_impl;
    if (!d.m_canvas) return false;
    auto it = d.m_images.find(file);
    ImageEntry* entry = it != d.m_images.end() ? &it->second : nullptr;
    if (!entry) {
        std::string bytes;
        if (!ReadFile(file, bytes)) return false;
        EnsureImageHandlers();
        wxLogNull quiet;
        // Reads straight from bytes without a copy, so bytes has to outlive the stream.
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        wxBitmapType type = wxBITMAP_TYPE_ANY;
        const wxString mime = mimeType.Lower();
        // The MIME type only picks the decoder: "jp" covers both jpeg and jpg, and with no match
        // wxImage works out the format from the content.
        if (mime.Contains(wxS("png")))
            type = wxBITMAP_TYPE_PNG;
        else if (mime.Contains(wxS("jp")))
            type = wxBITMAP_TYPE_JPEG;
        else if (mime.Contains(wxS("gif")))
            type = wxBITMAP_TYPE_GIF;
        wxImage image;
        if (!image.LoadFile(stream, type)) return false;
        entry = d.LoadImage(file, image, IsJpeg(bytes) ? bytes : std::string());
        if (!entry) return false;
    }
    d.PlaceImage(file, *entry, x, y, w, h, link);
    return true;
}

bool PdfDocument::Image(const wxString& name, const wxImage& image, double x, double y, double w, double h,
                        const PdfLink& link, int /*maskImage*/, bool jpegFormat, int jpegQuality) {
    Impl& d = *m_impl;
    if (!d.m_canvas) return false;
    auto it = d.m_images.find(name);
    ImageEntry* entry = it != d.m_images.end() ? &it->second : nullptr;
    if (!entry) {
        if (!image.IsOk()) return false;
        std::string jpeg;
        if (jpegFormat) {
            EnsureImageHandlers();
            // The option is set on a copy, since the caller's image is const; wxImage shares the
            // data until one of them is changed.
            wxImage copy = image;
            copy.SetOption(wxIMAGE_OPTION_QUALITY, jpegQuality);
            wxMemoryOutputStream out;
            // A failed encoding isn't an error: jpeg stays empty and the picture is stored from
            // its pixels alone.
            if (copy.SaveFile(out, wxBITMAP_TYPE_JPEG)) {
                jpeg.resize(out.GetLength());
                out.CopyTo(jpeg.data(), jpeg.size());
            }
        }
        entry = d.LoadImage(name, image, jpeg);
        if (!entry) return false;
    }
    d.PlaceImage(name, *entry, x, y, w, h, link);
    return true;
}
