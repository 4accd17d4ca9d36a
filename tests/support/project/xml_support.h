#pragma once
// Parsing and writing small XML texts in the tree tests.
#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>

namespace projecttest {

inline std::unique_ptr<wxXmlDocument> ParseXml(const std::string& xml) {
    auto doc = std::make_unique<wxXmlDocument>();
    wxMemoryInputStream in(xml.data(), xml.size());
    EXPECT_TRUE(doc->Load(in)) << xml;
    return doc;
}

/// The element with its children as compact text (no declaration, no indentation).
inline std::string XmlText(const wxXmlNode* node) {
    wxXmlDocument doc;
    doc.SetRoot(new wxXmlNode(*node));
    wxStringOutputStream out;
    doc.Save(out, -1);
    std::string text = out.GetString().utf8_string();
    text = text.substr(text.find("?>") + 3);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

/// Lets `save` append to a holder and returns the one element it appended
/// (null when it appended nothing); the holder owns it.
template <class Save>
wxXmlNode* Saved(wxXmlNode& holder, Save save) {
    save(&holder);
    return holder.GetChildren();
}

} // namespace projecttest
