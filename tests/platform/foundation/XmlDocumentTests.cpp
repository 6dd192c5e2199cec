/*
 * Parses small XML texts and checks the resulting tree, the XPath selections and the errors. Tests
 * on well-formed input go through parse, which hands back the document itself; tests on bad input
 * call XmlDocument::fromBytes directly, because the failure is what they look at. Elements are
 * handles that keep their document alive, so they can outlast the variable it was parsed into. The
 * last two tests cover entity expansion and references to local files.
 */
#include "foundation/FileUtils.h"
#include "foundation/XmlDocument.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// The line breaks and indentation are part of the data: they become text nodes that the child-kind
// test lists, so reformatting this text breaks it.
const char* kTexts = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <GameRulesTexts>
    <likeText>Likes</likeText>
    <emailSubject><![CDATA[Come & play]]></emailSubject>
    <nested><inner>deep</inner></nested>
    <empty/>
  </GameRulesTexts>
  <!-- a comment -->
  <Panel id="7" kind="popup">
    <t:title xmlns:t="urn:t">标题</t:title>
  </Panel>
</root>)";

// Meant for texts that must parse: a failure is recorded with EXPECT, since ASSERT cannot be used
// in a function that returns a value, and the document is then moved out of the result.
XmlDocument parse(std::string_view text)
{
    auto doc = XmlDocument::fromBytes(text);
    EXPECT_TRUE(doc) << doc.error();
    return std::move(doc).value();
}

TEST(XmlDocumentTest, ElementsChildrenNamesAndValues)
{
    XmlDocument doc = parse(kTexts);
    XmlElement root = doc.rootElement();
    EXPECT_EQ(root.localName(), "root");

    // Only elements are counted here: root has seven children, but two of them are elements.
    auto groups = root.childElements();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].localName(), "GameRulesTexts");

    // Children include the white-space text and the comment between elements, with their kinds.
    std::vector<XmlNodeKind> kinds;
    for (const auto& child : root.children())
        kinds.push_back(child.kind());
    // The four texts are the white space before the first group, on either side of the comment,
    // and after Panel.
    EXPECT_EQ(kinds,
        (std::vector<XmlNodeKind> { XmlNodeKind::Text, XmlNodeKind::Element, XmlNodeKind::Text, XmlNodeKind::Comment,
            XmlNodeKind::Text, XmlNodeKind::Element, XmlNodeKind::Text }));

    auto like = groups[0].elementsForName("likeText");
    ASSERT_EQ(like.size(), 1u);
    EXPECT_EQ(like[0].firstChild().kind(), XmlNodeKind::Text);
    EXPECT_EQ(like[0].firstChild().stringValue(), "Likes");

    // Inside CDATA the bare ampersand is literal, so it comes back unchanged; outside it would
    // have to be escaped.
    auto subject = groups[0].elementsForName("emailSubject")[0];
    EXPECT_EQ(subject.firstChild().kind(), XmlNodeKind::CData);
    EXPECT_EQ(subject.stringValue(), "Come & play");

    auto nested = groups[0].elementsForName("nested")[0];
    // The text belongs to the inner element, so an element's value takes in its descendants.
    EXPECT_EQ(nested.stringValue(), "deep");
    // An element without children gives a first child that tests false.
    EXPECT_FALSE(groups[0].elementsForName("empty")[0].firstChild());

    auto title = groups[1].childElements()[0];
    EXPECT_EQ(title.localName(), "title");
    EXPECT_EQ(title.name(), "t:title");
    EXPECT_EQ(title.stringValue(), "标题");
    EXPECT_EQ(title.parent(), groups[1]);
}

TEST(XmlDocumentTest, Attributes)
{
    // The document is a temporary that ends with this statement; panel stays usable because it
    // holds the document.
    XmlElement panel = parse(kTexts).rootElement().elementsForName("Panel")[0];
    EXPECT_EQ(panel.attribute("id"), "7");
    EXPECT_EQ(panel.attribute("missing"), std::nullopt);
    EXPECT_EQ(
        panel.attributes(), (std::vector<std::pair<std::string, std::string>> { { "id", "7" }, { "kind", "popup" } }));
}

TEST(XmlDocumentTest, XPathSelection)
{
    XmlDocument doc = parse(kTexts);
    // A relative path given to the document starts above the root element, so it names root first.
    // The star matches elements only, leaving out white space and the comment.
    auto groups = doc.select("root/*");
    ASSERT_TRUE(groups) << groups.error();
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ((*groups)[1].localName(), "Panel");

    auto byAttribute = doc.select("//*[@kind='popup']");
    ASSERT_TRUE(byAttribute);
    ASSERT_EQ(byAttribute->size(), 1u);
    EXPECT_EQ((*byAttribute)[0].attribute("id"), "7");

    // Relative to an element.
    auto inner = (*groups)[0].select("nested/inner");
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->size(), 1u);
    EXPECT_EQ((*inner)[0].stringValue(), "deep");

    // A valid expression that matches nothing succeeds with an empty list; only a bad expression
    // gives an error.
    auto none = doc.select("/nothing/here");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    EXPECT_FALSE(doc.select("root/[")); // malformed
    EXPECT_FALSE(doc.select("count(//*)")); // a number, not nodes
    EXPECT_FALSE(doc.select(""));

    // Namespace nodes are not nodes of the tree and are left out.
    auto namespaces = doc.select("//namespace::*");
    // The expression does match, since every element has at least the built-in xml namespace in
    // scope, so the empty list shows the filtering.
    ASSERT_TRUE(namespaces);
    EXPECT_TRUE(namespaces->empty());
}

TEST(XmlDocumentTest, ElementsKeepTheirDocumentAlive)
{
    XmlElement kept;
    {
        XmlDocument doc = parse("<a><b>value</b></a>");
        kept = doc.rootElement().childElements()[0];
    }
    EXPECT_EQ(kept.stringValue(), "value");
}

TEST(XmlDocumentTest, MalformedDocumentsGiveErrors)
{
    const char* cases[] = {
        "",
        "plain text",
        "<a><b></a>",
        "<a>",
        "<a/><b/>",
        "<?xml version=\"1.0\"?>",
        "<a>&undefined;</a>",
    };
    for (const char* text : cases) {
        auto doc = XmlDocument::fromBytes(text, "test.xml");
        // Stops at the first text wrongly accepted, because there would be no error to read from
        // it.
        ASSERT_FALSE(doc) << text;
        EXPECT_FALSE(doc.error().empty());
    }
    auto doc = XmlDocument::fromBytes("<a>\n<b></a>", "text_manager_ui.xml");
    ASSERT_FALSE(doc);
    EXPECT_NE(doc.error().find("text_manager_ui.xml"), std::string::npos);
    EXPECT_NE(doc.error().find("line 2"), std::string::npos) << doc.error();
}

TEST(XmlDocumentTest, EntityExpansionBombIsRefused)
{
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
        // Each level refers ten times to the one below, and level 1 to plain lol. Level 9
        // therefore stands for 10^9 copies of three letters, about 3 GB from a short text.
        for (int k = 0; k < 10; ++k)
            bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<lolz>&lol9;</lolz>";
    auto doc = XmlDocument::fromBytes(bomb);
    ASSERT_FALSE(doc);
    // The wording is checked so that a refusal for some plain syntax error does not pass.
    EXPECT_NE(doc.error().find("entities"), std::string::npos) << doc.error();

    // The same through parameter entities inside the DTD.
    std::string parameterBomb = "<!DOCTYPE x [<!ENTITY % a \"aaaaaaaaaa\"><!ENTITY % b \"%a;%a;%a;%a;%a;%a;%a;\">"
                                "<!ENTITY % c \"%b;%b;%b;%b;%b;%b;%b;%b;\">%c;]><x/>";
    // Here b would be 7 × 10 = 70 characters and c 8 × 70 = 560; only the refusal is checked, not
    // its message.
    EXPECT_FALSE(XmlDocument::fromBytes(parameterBomb));
}

TEST(XmlDocumentTest, ExternalEntitiesAndDtdsDoNotReadLocalFiles)
{
    test::TempHome home;
    auto secret = home.root() / "secret.txt";
    ASSERT_TRUE(writeFileAtomically(secret, "TOP-SECRET-CONTENT"));
    auto dtd = home.root() / "evil.dtd";
    // The marker is an entity's replacement text, so it could show up only if this DTD were loaded
    // and the entity expanded.
    ASSERT_TRUE(writeFileAtomically(dtd, "<!ENTITY leak \"TOP-SECRET-CONTENT\">"));
    std::string fileUrl = "file://" + secret.string();

    // The routes are a general entity by URL and by plain path, a parameter entity, an external
    // DTD with and without a use of its entity, and XInclude.
    const std::string attacks[] = {
        "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"" + fileUrl + "\">]><r>&xxe;</r>",
        "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"" + secret.string() + "\">]><r a=\"x\">&xxe;</r>",
        "<!DOCTYPE r [<!ENTITY % ext SYSTEM \"" + dtd.string() + "\"> %ext;]><r>&leak;</r>",
        "<!DOCTYPE r SYSTEM \"" + dtd.string() + "\"><r>&leak;</r>",
        "<!DOCTYPE r SYSTEM \"" + dtd.string() + "\"><r>plain</r>",
        "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + secret.string()
            + "\" parse=\"text\"/></r>",
    };
    for (const std::string& attack : attacks) {
        auto doc = XmlDocument::fromBytes(attack);
        // Refusing the text and accepting it with the reference unresolved are both fine, as long
        // as the marker is in neither the message nor the tree.
        if (!doc) {
            EXPECT_EQ(doc.error().find("TOP-SECRET"), std::string::npos);
            continue;
        }
        // Accepted documents must not carry the file's content anywhere.
        auto all = doc->select("//node()");
        ASSERT_TRUE(all);
        for (const auto& node : *all)
            EXPECT_EQ(node.stringValue().find("TOP-SECRET"), std::string::npos) << attack;
        EXPECT_EQ(doc->rootElement().stringValue().find("TOP-SECRET"), std::string::npos) << attack;
    }
}

} // namespace
