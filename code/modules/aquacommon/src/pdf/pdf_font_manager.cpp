// Process-wide font registry: search folders and font files under aliases.
#include "pdf_fonts.h"

#include <aquacommon/pdf/pdf_font_manager.h>

#include <fontconfig/fontconfig.h>

#include <wx/filename.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace {
// Registers font files with fontconfig and remembers, under each lower-cased alias, the family,
// weight and slant every file brought. RegisterFont finds the file through the search folders,
// reads its face, hands it to fontconfig and raises the generation; LookupRegisteredFace later
// picks the closest face of an alias. This state lives in one process-wide manager and is guarded
// by its mutex. FamilyAvailable and HasCjkFont ask fontconfig directly and know nothing of
// aliases. A folder has to be added before a relative file name that depends on it is registered.
struct Face {
    std::string family;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};
// Atomic, so that FontGeneration can be polled without taking the manager's mutex.
std::atomic<unsigned> g_generation{0};
} // namespace

class PdfFontManager::Impl {
public:
    mutable std::mutex mutex;
    std::vector<wxString> folders;
    std::map<wxString, std::vector<Face>> faces; // alias (lower case) to faces

    // Takes no lock itself: the caller holds the mutex, since the folders are walked here. An
    // absolute name is never looked for in the folders; for a relative one the first folder added
    // that has the file wins, then the working directory. An empty result means not found.
    wxString Resolve(const wxString& file) const {
        wxFileName name(file);
        if (name.IsAbsolute()) return name.FileExists() ? file : wxString();
        for (const wxString& folder : folders) {
            wxFileName candidate(folder, file);
            if (candidate.FileExists()) return candidate.GetFullPath();
        }
        return name.FileExists() ? name.GetFullPath() : wxString();
    }
};

PdfFontManager::PdfFontManager() : m_impl(new Impl) {}
PdfFontManager::~PdfFontManager() { delete m_impl; }

PdfFontManager* PdfFontManager::GetFontManager() {
    static PdfFontManager manager;
    return &manager;
}

bool PdfFontManager::AddSearchPath(const wxString& folder) {
    if (folder.empty() || !wxFileName::DirExists(folder)) return false;
    std::lock_guard lock(m_impl->mutex);
    // A folder already known counts as success and keeps its place in the search order.
    for (const wxString& known : m_impl->folders)
        if (known == folder) return true;
    m_impl->folders.push_back(folder);
    return true;
}

bool PdfFontManager::RegisterFont(const wxString& fontFileName, const wxString& aliasName, int fontIndex) {
    if (aliasName.empty()) return false;
    std::lock_guard lock(m_impl->mutex);
    const wxString path = m_impl->Resolve(fontFileName);
    if (path.empty()) return false;
    const wxScopedCharBuffer file = path.utf8_str();
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.data()), fontIndex, nullptr, &count);
    if (!pattern) return false;
    Face face;
    FcChar8* family = nullptr;
    // The string belongs to the pattern, so it is copied into the face before the pattern is
    // destroyed.
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family)
        face.family = reinterpret_cast<const char*>(family);
    // When the pattern has no plain integer for weight or slant, the call leaves the field alone
    // and the face stays regular or roman.
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &face.weight);
    FcPatternGetInteger(pattern, FC_SLANT, 0, &face.slant);
    FcPatternDestroy(pattern);
    if (face.family.empty()) return false;
    // Comes before the alias is recorded, so that an alias never names a face fontconfig refused.
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.data()))) return false;
    m_impl->faces[aliasName.Lower()].push_back(face);
    ++g_generation;
    return true;
}

bool PdfFontManager::IsRegistered(const wxString& aliasName) const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->faces.count(aliasName.Lower()) > 0;
}

namespace aquacommon::pdf {

unsigned FontGeneration() { return g_generation.load(); }

// The output parameters are written only on success; on false the caller's values stand.
bool LookupRegisteredFace(const wxString& alias, bool bold, bool italic, std::string& family, int& pangoWeight,
                          bool& pangoItalic) {
    PdfFontManager::Impl& impl = PdfFontManager::GetFontManager()->GetImpl();
    std::lock_guard lock(impl.mutex);
    auto it = impl.faces.find(alias.Lower());
    if (it == impl.faces.end() || it->second.empty()) return false;
    const Face* best = nullptr;
    int bestScore = 1 << 30;
    for (const Face& face : it->second) {
        const bool faceBold = face.weight >= FC_WEIGHT_DEMIBOLD;
        const bool faceItalic = face.slant != FC_SLANT_ROMAN;
        // A wrong weight costs 2, a wrong slant 1. Asked for bold italic, a bold roman face scores
        // 1 and beats a regular italic one with 2. On a tie the face registered first stays.
        const int score = (faceBold != bold ? 2 : 0) + (faceItalic != italic ? 1 : 0);
        if (score < bestScore) {
            bestScore = score;
            best = &face;
        }
    }
    family = best->family;
    pangoWeight = FcWeightToOpenType(best->weight);
    // With bold asked and only a lighter face registered, 700 is reported instead of the face's
    // own weight, such as 400 for a regular one. A bold face keeps its own weight.
    if (bold && best->weight < FC_WEIGHT_DEMIBOLD) pangoWeight = 700;
    pangoItalic = italic;
    return true;
}

bool FamilyAvailable(const wxString& familyName) {
    // Held over the fontconfig query too, so two threads asking for the same new name don't both
    // run it.
    static std::mutex mutex;
    static std::map<wxString, bool> known;
    std::lock_guard lock(mutex);
    const wxString key = familyName.Lower();
    auto it = known.find(key);
    if (it != known.end()) return it->second;

    const wxScopedCharBuffer name = familyName.utf8_str();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.data()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    // The requested family and the substitutes the configuration binds to it
    // strongly (metric-compatible aliases); weakly bound defaults would match anything.
    std::vector<wxString> wanted;
    FcValue v;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &v, &binding) == FcResultMatch; ++i) {
        if (binding == FcValueBindingWeak) break;
        if (v.type == FcTypeString) wanted.push_back(wxString::FromUTF8(reinterpret_cast<const char*>(v.u.s)).Lower());
    }
    FcChar8* value = nullptr;
    bool available = false;
    FcResult result;
    // The match is the nearest font there is, even for an unknown family, so getting one proves
    // nothing until its names are compared with the wanted ones.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        // A font may carry several family names, for instance in different languages; one that
        // agrees is enough.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
            const wxString family = wxString::FromUTF8(reinterpret_cast<const char*>(value)).Lower();
            for (const wxString& w : wanted)
                if (w == family) available = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // Kept for the life of the process, but not without end: drawings name
    // families of their own (each of them 256 fonts at most), and a name
    // looked up again costs a look-up.
    constexpr std::size_t kMaxKnown = 4096;
    // Drops all answers at once, before the new one is stored, so the map never holds more than
    // kMaxKnown.
    if (known.size() >= kMaxKnown) known.clear();
    known[key] = available;
    return available;
}

bool HasCjkFont() {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    // Only the number of fonts found matters, so the family is the one property asked of each.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const bool found = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace aquacommon::pdf
