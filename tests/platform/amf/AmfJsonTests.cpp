/*
 * Checks the JSON form of AMF values and packets, first through AmfJson directly and then through
 * the tessaly-amf program. Values go to JSON and back, and the result is compared as JSON text, as
 * a value or as re-encoded AMF bytes. The byte comparison is the strictest about sharing, because
 * a lost or invented reference changes the output. The tool tests pass data through files in a
 * temporary directory, where the output of a decode becomes the input of the next encode.
 */
#include "AmfBytes.h"
#include "AmfJson.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"
#include "amf/RemotingRequest.h"
#include "support/TessalyProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessaly;
using namespace tessaly::test;
using Json = AmfJson::Json;

namespace {

// The first `sealed` members count as sealed; the JSON form states that count only where the class
// name alone would not restore it, as the table below shows.
Value jsonTyped(std::string className, Dictionary members, std::size_t sealed, bool dynamic)
{
    Value v = Value::object(std::move(className), std::move(members));
    v.mutableObjectData()->sealedCount = sealed;
    v.mutableObjectData()->dynamic = dynamic;
    return v;
}

// Has both a dense item and a named entry, the combination that a plain JSON array cannot express.
Value mixed()
{
    Value v = Value::array({ 1 });
    v.mutableAssoc().set("k", true);
    return v;
}

struct FormCase {
    Value value;
    const char* json;
};

// Keys starting with $ describe the type, so a member whose own name starts with $ gets a second
// one: "$x" becomes "$$x". Whole doubles keep their ".0", since 3 and 3.0 are different AMF
// values.
TEST(AmfJson, EveryKindHasItsForm)
{
    const FormCase cases[] = {
        { Value(), "null" },
        { Value(true), "true" },
        { Value(3), "3" },
        { Value(3.0), "3.0" },
        { Value(-0.5), "-0.5" },
        { Value(1e300), "1e+300" },
        { Value(std::numeric_limits<double>::infinity()), R"({"$double":"Infinity"})" },
        { Value("t\xc3\xa9xt"), "\"t\xc3\xa9xt\"" },
        { Value::array({ 1, "a" }), R"([1,"a"])" },
        { mixed(), R"({"$assoc":{"k":true},"$dense":[1]})" },
        { Value::dictionary({ { "a", 1 }, { "$x", 2 } }), R"({"a":1,"$$x":2})" },
        { Value::object("Point", { { "x", 1 }, { "y", Value() } }), R"({"$class":"Point","x":1,"y":null})" },
        { jsonTyped("Thing", { { "a", 1 }, { "b", 2 } }, 1, true),
            R"({"$class":"Thing","$sealed":1,"$dynamic":true,"a":1,"b":2})" },
        { Value::date(1.5), R"({"$date":1500})" },
        { Value::bytes({ 0x00, 0xab }), R"({"$bytes":"00ab"})" },
        { Value::xml("<a/>"), R"({"$xml":"<a/>"})" },
        { Value::xml("<a/>", true), R"({"$xml":"<a/>","$document":true})" },
        { Value::vector(VectorType::Int, { 1, -1 }), R"({"$vector":[1,-1],"$type":"int","$fixed":false})" },
        { Value::vector(VectorType::Double, { 1.5 }), R"({"$vector":[1.5],"$type":"double","$fixed":false})" },
        { Value::vector(VectorType::Object, { "a" }, true, "String"),
            R"({"$vector":["a"],"$type":"object","$fixed":true,"$objectType":"String"})" },
        { Value::map({ { 1, "a" } }), R"({"$dict":[[1,"a"]]})" },
        { Value::map({}, true), R"({"$dict":[],"$weak":true})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto json = AmfJson::fromValue(c.value);
        ASSERT_TRUE(json) << json.error();
        EXPECT_EQ(json->dump(), c.json);
        auto value = AmfJson::toValue(Json::parse(c.json));
        ASSERT_TRUE(value) << value.error();
        EXPECT_EQ(*value, c.value) << value->describe();
        if (c.value.isObject()) {
            EXPECT_EQ(value->objectData()->dynamic, c.value.objectData()->dynamic);
            // The counts are capped at the number of members, so a sealedCount beyond the size
            // means the same as all members sealed.
            EXPECT_EQ(std::min(value->objectData()->sealedCount, value->size()),
                std::min(c.value.objectData()->sealedCount, c.value.size()));
        }
    }
    // These two stand outside the table because they cannot make the round trip there: undefined
    // becomes null and loses its kind, and NaN never compares equal to itself.
    EXPECT_EQ(AmfJson::fromValue(Value::undefined())->dump(), "null");
    EXPECT_TRUE(std::isnan(AmfJson::toValue(Json::parse(R"({"$double":"NaN"})"))->asDouble()));
}

// All of these parse as JSON, so the refusal has to come from toValue(). They cover unknown $
// keys, payloads of the wrong type, an odd number of hex digits, a pair with one half, and extra
// keys beside a complete form.
TEST(AmfJson, MalformedJsonFormsAreErrors)
{
    const char* cases[] = {
        R"({"$klass":"X"})",
        R"({"$class":3})",
        R"({"$class":"X","$other":1})",
        R"({"$bytes":"abc"})",
        R"({"$bytes":"zz"})",
        R"({"$date":"soon"})",
        R"({"$vector":[1],"$type":"short"})",
        R"({"$vector":["a"],"$type":"int"})",
        R"({"$dict":[[1]]})",
        R"({"$xml":"<a/>","$extra":1})",
        R"({"$assoc":[],"$dense":[]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(AmfJson::toValue(Json::parse(text)));
    }
}

TEST(AmfJson, SharedValuesAreWrittenOnceAndReferredTo)
{
    // Forty levels of [a, a]: each level is named once and referred to once.
    Value v = 1;
    // Written out in full this would hold 2^40 leaves. The limit of 1000 nodes is enough only
    // because a level's second mention is a short reference.
    for (int i = 0; i < 40; ++i)
        v = Value::array({ v, v });
    auto json = AmfJson::fromValue(v, 1000);
    ASSERT_TRUE(json) << json.error();
    auto back = AmfJson::toValue(*json);
    ASSERT_TRUE(back) << back.error();
    // Comparing bytes also proves the sharing: had the references come back as separate copies,
    // the encoder would write those arrays out again.
    EXPECT_EQ(toHex(*Amf3Encoder::encode(*back)), toHex(*Amf3Encoder::encode(v)));

    const Value date = Value::date(1300000000);
    const Value shared = Value::dictionary({ { "id", 7 } });
    json = AmfJson::fromValue(Value::array({ shared, date, shared, date, Value::date(1300000000) }));
    ASSERT_TRUE(json);
    // Only values that are mentioned again get an $id, numbered in order of first appearance. The
    // last date equals the second element but is a separate value, so it is written plainly. Dates
    // turn from seconds into milliseconds, which explains the three extra zeros.
    EXPECT_EQ(json->dump(),
        R"([{"$id":1,"id":7},{"$id":2,"$date":1300000000000},{"$ref":1},{"$ref":2},)"
        R"({"$date":1300000000000}])");
    back = AmfJson::toValue(*json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0).identity(), back->at(2).identity());
    EXPECT_EQ(back->at(1).identity(), back->at(3).identity());
    EXPECT_NE(back->at(1).identity(), back->at(4).identity()); // equal dates, two of them

    // Wide values are still bounded.
    std::vector<Value> wide(200, Value::array({ 1, 2, 3 }));
    auto bounded = AmfJson::fromValue(Value::array(std::move(wide)), 100);
    ASSERT_FALSE(bounded);
    EXPECT_NE(bounded.error().find("nodes"), std::string::npos);

    const char* broken[] = {
        R"({"$ref":1})", // names nothing
        R"([{"$id":1,"a":1},{"$ref":1,"b":2}])", // not alone
        R"([{"$id":1,"a":1},{"$id":1,"b":2}])", // used twice
        R"({"$id":"one","a":1})",
        R"({"$id":1,"$double":"NaN"})", // a number has no identity
        R"({"$id":1,"a":{"$ref":1}})", // refers into itself
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(AmfJson::toValue(Json::parse(text)));
    }
}

TEST(AmfJson, PacketForm)
{
    RemotingRequest request("shop.buyItems", Value::array({ "1" }));
    request.setHeader("gameVersion", "-1");
    auto json = AmfJson::fromPacket(request.packet(3));
    ASSERT_TRUE(json);
    EXPECT_EQ(json->dump(),
        R"({"version":3,"headers":[{"name":"gameVersion","mustUnderstand":false,"value":"-1"}],)"
        R"("bodies":[{"target":"shop.buyItems","response":"/3","value":["1"]}]})");
    auto packet = AmfJson::toPacket(*json);
    ASSERT_TRUE(packet) << packet.error();
    // Both sides must be built with the same number, 3, or the packets would differ.
    EXPECT_EQ(toHex(*packet->write()), toHex(*request.encode(3)));
    // The body lacks its response and value, and 70000 does not fit the 16-bit version field of a
    // packet.
    EXPECT_FALSE(AmfJson::toPacket(Json::parse(R"({"bodies":[{"target":"x"}]})")));
    EXPECT_FALSE(AmfJson::toPacket(Json::parse(R"({"version":70000})")));
}

TEST(AmfJson, BytesToJsonAndBackKeepTheBytes)
{
    // A typed reply whose fixture uses several kinds of reference. The second Item takes its
    // traits from 05 (traits 1), and its name from 06 0c, which is string 6, 'axe', after Reply,
    // items, again, Item, id and name. The dynamic member note follows the two sealed ones, and 01
    // closes the object.
    const Bytes bytes = hex("0a 2b 0b 'Reply' 0b 'items' 0b 'again' 09 05 01 0a 23 09 'Item' 05 'id' 09 'name' 04 01"
                            " 06 07 'axe' 0a 05 04 02 06 0c 09 03 01 04 01 09 'note' 0c 03 ff 01");
    auto json = AmfJson::fromValue(*Amf3Decoder::decode(bytes));
    ASSERT_TRUE(json);
    auto value = AmfJson::toValue(Json::parse(json->dump()));
    ASSERT_TRUE(value);
    EXPECT_EQ(toHex(*Amf3Encoder::encode(*value)), toHex(bytes));

    // [date, the same date by reference (object 1)], and [bytes, the same bytes by reference].
    for (const Bytes& referring :
        { hex("09 05 01 08 01 40 8f 40 00 00 00 00 00 08 02"), hex("09 05 01 0c 07 01 02 03 0c 02") }) {
        SCOPED_TRACE(toHex(referring));
        json = AmfJson::fromValue(*Amf3Decoder::decode(referring));
        ASSERT_TRUE(json);
        // The second element must be nothing but the reference, which shows that the decoder kept
        // the identity of dates and byte arrays.
        EXPECT_EQ((*json)[1], Json::parse(R"({"$ref":1})"));
        value = AmfJson::toValue(Json::parse(json->dump()));
        ASSERT_TRUE(value);
        EXPECT_EQ(toHex(*Amf3Encoder::encode(*value)), toHex(referring));
    }
}

// Runs the tool with the bytes on standard input; returns the exit status.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() overwrites the X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tessaly-amf-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Replaces in, out and err on each call. A test may still pass output() as the input, because
    // the argument is read into memory before the call starts.
    int run(const std::string& arguments, const Bytes& input)
    {
        // The temporary stream is closed at the end of this statement, so the input is completely
        // on disk before the command starts.
        std::ofstream(m_dir / "in", std::ios::binary).write(reinterpret_cast<const char*>(input.data()), input.size());
        // The paths are quoted for the shell, while the arguments are left bare so that "decode
        // --amf3" splits into two words.
        const std::string command = "'" + siblingProgram("tessaly-amf").string() + "' " + arguments + " < '"
            + (m_dir / "in").string() + "' > '" + (m_dir / "out").string() + "' 2> '" + (m_dir / "err").string() + "'";
        const int status = std::system(command.c_str());
        // The result of system() is a wait status, not an exit code. The -1 for a shell that did
        // not exit normally cannot be confused with the codes 0, 1 and 2 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const char* name) const
    {
        std::ifstream file(m_dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    Bytes output() const
    {
        const std::string text = read("out");
        return Bytes(text.begin(), text.end());
    }
    static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

    std::filesystem::path m_dir;
};

TEST_F(ToolTest, DecodesAndEncodesEachForm)
{
    const Bytes amf3 = hex("0a 23 0b 'Point' 03 'x' 03 'y' 04 01 05 40 08 00 00 00 00 00 00");
    ASSERT_EQ(run("decode --amf3", amf3), 0) << read("err");
    // Parsing and dumping again removes the tool's own layout, so only the content is compared.
    EXPECT_EQ(Json::parse(read("out")).dump(), R"({"$class":"Point","x":1,"y":3.0})");
    ASSERT_EQ(run("encode --amf3", output()), 0) << read("err");
    EXPECT_EQ(toHex(output()), toHex(amf3));

    // An AMF0 object has 16-bit name lengths and ends with 00 00 09. Its numbers are doubles, so
    // the JSON shows 3.0.
    const Bytes amf0 = hex("03 00 01 'a' 00 40 08 00 00 00 00 00 00 00 00 09");
    ASSERT_EQ(run("decode --amf0", amf0), 0);
    EXPECT_EQ(Json::parse(read("out")).dump(), R"({"a":3.0})");
    ASSERT_EQ(run("encode --amf0", output()), 0);
    EXPECT_EQ(toHex(output()), toHex(amf0));

    RemotingRequest request("shop.buyItems", Value::array({ "a", 2 }));
    request.setHeader("osVersion", "4.3");
    const Bytes packet = *request.encode(5);
    // Without a format option the tool reads a whole packet, so this decode pairs with the
    // explicit --packet on the next call.
    ASSERT_EQ(run("decode", packet), 0);
    ASSERT_EQ(run("encode --packet", output()), 0);
    EXPECT_EQ(toHex(output()), toHex(packet));
}

TEST_F(ToolTest, RepliesThatReferBackEncodeToTheSameBytes)
{
    // Copies of a Value keep its identity, so using these variables several times below yields
    // references and not equal duplicates.
    const Value item = Value::object("ItemVO", Dictionary { { "id", 5 }, { "name", "axe" } });
    const Value list = Value::array({ 1, 2 });
    const Value date = Value::date(1300000000.25);
    const Value bytes = Value::bytes({ 1, 2, 3 });
    // A null header means that the packet gets no header at all.
    const struct {
        const char* name;
        Value header;
        Value body;
    } cases[] = {
        { "repeated typed object", Value(),
            Value::dictionary({ { "payload", Value::dictionary({ { "a", item }, { "b", item } }) } }) },
        { "repeated array", Value(), Value::array({ list, list, Value::dictionary({ { "x", list } }) }) },
        { "repeated date", Value(),
            Value::dictionary({ { "serverTime", date }, { "again", date }, { "list", Value::array({ date }) } }) },
        { "repeated byte array", Value(), Value::array({ bytes, bytes }) },
        { "all of them, and a header sharing with the body", list,
            Value::array({ item, list, date, bytes, item, list, date, bytes, mixed() }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemotingPacket packet;
        // The last case puts the same list into the header and the body, so the round trip also
        // has to preserve the bytes where a value occurs in both.
        if (!c.header.isNull())
            packet.headers.push_back({ "ClientVersions", false, c.header });
        packet.bodies.push_back({ "/1/onResult", "null", c.body });
        auto encoded = packet.write();
        ASSERT_TRUE(encoded) << encoded.error();
        ASSERT_EQ(run("decode", *encoded), 0) << read("err");
        // Makes sure that the case really exercises references; without one, matching bytes would
        // say nothing about them.
        EXPECT_NE(read("out").find("\"$ref\""), std::string::npos);
        ASSERT_EQ(run("encode", output()), 0) << read("err");
        EXPECT_EQ(toHex(output()), toHex(*encoded));
    }
}

TEST_F(ToolTest, BadInputGivesOneLineAndFailure)
{
    // The binary inputs promise more than they hold: an array count of 268435455 with no items
    // behind it, a packet announcing one header, and an object cut off inside its first name. The
    // others are broken JSON, a malformed $bytes form and JSON that is not a packet.
    const std::pair<const char*, Bytes> cases[] = {
        { "decode --amf3", hex("09 ff ff ff ff 01") },
        { "decode --packet", hex("00 03 00 01") },
        { "decode --amf0", hex("03 00 01") },
        { "encode --amf3", text("{not json") },
        { "encode --amf3", text(R"({"$bytes":"x"})") },
        { "encode --packet", text("[1]") },
    };
    for (const auto& [arguments, input] : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run(arguments, input), 1);
        const std::string err = read("err");
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(err.rfind("tessaly-amf: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Nothing may reach standard output on failure, so a caller never picks up half a result.
        EXPECT_TRUE(read("out").empty());
    }
    // An unknown command or option exits with 2, apart from the 1 for bad data.
    EXPECT_EQ(run("transcode", {}), 2);
    EXPECT_EQ(run("decode --amf4", {}), 2);
}

} // namespace
