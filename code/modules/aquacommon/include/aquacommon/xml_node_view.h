#pragma once
// A null-safe view of XML trees for code that works on UTF-8 std::strings.
// Every operation accepts a null node and then has a neutral result (empty
// text, null node, false, the given default).
#include <aquacommon/aquacommon_export.h>

#include <string>

class wxXmlNode;

/// Statics over wxXmlNode; names, values and contents cross as UTF-8.
struct AQUACOMMON_EXPORT WxXmlBackend {
    using Node = wxXmlNode*;

    static void AddAttribute(wxXmlNode* node, const std::string& name, const std::string& value);
    /// Appends a new element (empty content) as the last child; the tree owns it.
    static wxXmlNode* AddChild(wxXmlNode* node, const std::string& name);
    /// As AddChild, with one attribute set before the element is appended.
    static wxXmlNode* AddChildWithAttribute(wxXmlNode* node, const std::string& name, const std::string& attributeName,
                                            const std::string& attributeValue);
    /// The attribute's value, or the default when the node lacks it.
    static std::string GetAttribute(wxXmlNode* node, const std::string& name, const std::string& defaultValue);
    static wxXmlNode* GetChildren(wxXmlNode* node);
    static std::string GetName(wxXmlNode* node);
    static wxXmlNode* GetNext(wxXmlNode* node);
    static wxXmlNode* GetParent(wxXmlNode* node);
    /// Case-sensitive comparison of the node's name.
    static bool NameEquals(wxXmlNode* node, const std::string& name);
    /// Sets the node's own content.
    static void SetContent(wxXmlNode* node, const std::string& content);
};

/// One node handle of the backend (may be null); copied by value, owns nothing.
template <class Backend>
class XmlNodeView {
public:
    using Node = typename Backend::Node;

    XmlNodeView() = default;
    explicit XmlNodeView(Node node) : m_node(node) {}

    Node GetNode() const { return m_node; }
    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }

    void AddAttribute(const std::string& name, const std::string& value) const {
        Backend::AddAttribute(m_node, name, value);
    }
    XmlNodeView AddChild(const std::string& name) const { return XmlNodeView(Backend::AddChild(m_node, name)); }
    XmlNodeView AddChildWithAttribute(const std::string& name, const std::string& attributeName,
                                      const std::string& attributeValue) const {
        return XmlNodeView(Backend::AddChildWithAttribute(m_node, name, attributeName, attributeValue));
    }
    std::string GetAttribute(const std::string& name, const std::string& defaultValue = {}) const {
        return Backend::GetAttribute(m_node, name, defaultValue);
    }
    XmlNodeView GetChildren() const { return XmlNodeView(Backend::GetChildren(m_node)); }
    std::string GetName() const { return Backend::GetName(m_node); }
    XmlNodeView GetNext() const { return XmlNodeView(Backend::GetNext(m_node)); }
    XmlNodeView GetParent() const { return XmlNodeView(Backend::GetParent(m_node)); }
    bool NameEquals(const std::string& name) const { return Backend::NameEquals(m_node, name); }
    void SetContent(const std::string& content) const { Backend::SetContent(m_node, content); }

private:
    Node m_node = nullptr;
};

using WxXmlNodeView = XmlNodeView<WxXmlBackend>;
