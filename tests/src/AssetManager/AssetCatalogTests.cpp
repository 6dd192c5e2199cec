/*
 * Feeds XML text to AssetCatalog::parse and compares the map of keys to revisions it returns. One
 * table covers documents that parse, including those that rightly give no entries; the other tests
 * cover documents that must be refused and one nested very deep.
 */
#include "AssetManager/AssetCatalog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tessaly {
namespace {

using Entries = AssetCatalog::Entries;

// An empty expected map means that the parse succeeds and finds nothing, which is not the same as
// a failure.
struct CatalogCase {
    const char* name;
    const char* xml;
    Entries expected;
};

// Revisions are compared as text, so the leading space and the letters of " 12abc" must survive.
const CatalogCase kCases[] = {
    { "plain", "<c><allAssets><a><k>img/a.png</k><r>3</r></a><a><k>xml/t.xml</k><r>12</r></a></allAssets></c>",
        { { "img/a.png", "3" }, { "xml/t.xml", "12" } } },
    { "an entry lacking r is skipped", "<allAssets><a><k>x.png</k></a><a><k>y.png</k><r>2</r></a></allAssets>",
        { { "y.png", "2" } } },
    { "empty k or r is skipped",
        "<allAssets><a><k></k><r>1</r></a><a><k>x</k><r/></a><a><k>z</k><r>5</r></a></allAssets>", { { "z", "5" } } },
    { "a repeated key keeps the last revision", "<allAssets><a><k>x</k><r>1</r></a><a><k>x</k><r>9</r></a></allAssets>",
        { { "x", "9" } } },
    { "other elements among the entries are skipped",
        "<allAssets><a><k>p</k><r>1</r></a><b><k>q</k><r>1</r></b><!-- c --><a><k>s</k><r>4</r></a></allAssets>",
        { { "p", "1" }, { "s", "4" } } },
    { "allAssets found deep and k, r found deep inside an entry",
        "<root><x/><y><allAssets><a><m><k>deep</k></m><n><r>7</r></n></a></allAssets></y></root>",
        { { "deep", "7" } } },
    { "only the first k and r of an entry count", "<allAssets><a><k>one</k><k>two</k><r>1</r><r>2</r></a></allAssets>",
        { { "one", "1" } } },
    { "text must be the first child", "<allAssets><a><k><b>x</b></k><r>1</r></a></allAssets>", {} },
    { "CDATA text counts", "<allAssets><a><k><![CDATA[c&d.png]]></k><r>2</r></a></allAssets>", { { "c&d.png", "2" } } },
    { "no allAssets gives nothing", "<catalog><a><k>x</k><r>1</r></a></catalog>", {} },
    { "an empty allAssets gives nothing", "<allAssets/>", {} },
    { "revision text is kept as written", "<allAssets><a><k>x</k><r> 12abc</r></a></allAssets>",
        { { "x", " 12abc" } } },
};

TEST(AssetCatalogTests, ParsesTheEntryTable)
{
    for (const CatalogCase& c : kCases) {
        auto parsed = AssetCatalog::parse(c.xml, "catalog.xml");
        // Checked before the result is read. A document that fails to parse stops the table here,
        // while wrong entries let the later rows run.
        ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error();
        EXPECT_EQ(*parsed, c.expected) << c.name;
    }
}

TEST(AssetCatalogTests, DocumentsThatDoNotParseAreFailures)
{
    // The last document is complete and properly nested, but it declares an entity and uses it as
    // a key; it must be refused and not expanded. The others are empty, not XML, cut off before
    // their closing tags, or binary.
    for (const char* xml : { "", "not xml at all", "<allAssets><a><k>x</k>", "\x89PNG\r\n",
             "<!DOCTYPE a [<!ENTITY e \"boom\">]><allAssets><a><k>&e;</k><r>1</r></a></allAssets>" }) {
        auto parsed = AssetCatalog::parse(xml, "bad.xml");
        EXPECT_FALSE(parsed.ok()) << xml;
    }
}

TEST(AssetCatalogTests, ADeepDocumentParsesWithoutExhaustingTheStack)
{
    std::string xml;
    // Puts allAssets inside 200 open elements, all closed again below, so depth is the only
    // unusual thing about the document.
    for (int i = 0; i < 200; ++i)
        xml += "<n>";
    xml += "<allAssets><a><k>x</k><r>1</r></a></allAssets>";
    for (int i = 0; i < 200; ++i)
        xml += "</n>";
    auto parsed = AssetCatalog::parse(xml);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->size(), 1u);
}

} // namespace
} // namespace tessaly
