/*
 * Builds, parses and compares command frames and checks them against a second codec run through
 * FrameTool, so that a mistake shared by the class's own writer and reader still shows. Bytes
 * takes a snapshot of a command's frame, Parsed makes a command from a frame, and Describe turns
 * the fields into the notation the decoder prints, which lets two readings be compared as strings.
 * The encode tests go from Add calls to hex, the parse tests from hex to a field table, malformed
 * fields included. The last tests cover equality and the event that carries a command and owns it.
 */
#include "base/Command.h"
#include "link/CommandEvent.h"

#include "support/FrameTool.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The QByteArray constructor with a pointer and a length copies, so the result keeps its value
// when the command later grows or changes. The growth and SetId tests compare such a snapshot with
// the frame after the call.
QByteArray Bytes(const I_RJCommand& c)
{
    return QByteArray(reinterpret_cast<const char*>(c.GetBuffer()), int(c.GetSize()));
}

// Parse's result is dropped here, so a caller has to check the id or the fields itself. Several
// callers pass a temporary that is gone before the getters run, so these tests also count on the
// command holding its own copy of the bytes.
C_RJCommand Parsed(const QByteArray& frame)
{
    C_RJCommand c;
    c.Parse(frame.constData(), quint32(frame.size()));
    return c;
}

// Our reading of a frame, in the decoder's notation, built from the getters.
QString Describe(const C_RJCommand& c)
{
    QStringList fields;
    // Finds a field's type by trying the getters in turn. Only the branch whose getter returned
    // true reads its variable, so an uninitialised number is not printed. A field that no getter
    // accepts, because its type byte is unknown or its data was cut short, comes out as "bad" plus
    // the type.
    for (quint32 i = 0; i < c.GetCount(); ++i) {
        qint16 i16; quint16 u16; qint32 i32; quint32 u32; qint64 i64; quint64 u64; bool b;
        QString text; QByteArray bin;
        if (c.GetInt16(i, i16)) fields << QString("i16:%1").arg(i16);
        else if (c.GetUInt16(i, u16)) fields << QString("u16:%1").arg(u16);
        else if (c.GetInt32(i, i32)) fields << QString("i32:%1").arg(i32);
        else if (c.GetUInt32(i, u32)) fields << QString("u32:%1").arg(u32);
        else if (c.GetInt64(i, i64)) fields << QString("i64:%1").arg(i64);
        else if (c.GetUInt64(i, u64)) fields << QString("u64:%1").arg(u64);
        else if (c.GetBool(i, b)) fields << QString("bool:%1").arg(b ? "true" : "false");
        else if (c.GetQString(i, text)) fields << QString("str:'%1'").arg(text);
        else if (c.GetBinary(i, bin)) fields << QString("bin:%1").arg(QString::fromLatin1(bin.toHex()));
        else fields << QString("bad%1").arg(c.GetFields()[i].type);
    }
    return QString("id=%1 ans=%2 code=%3 fields=[%4]")
        .arg(c.GetId()).arg(c.IsAnswer() ? 1 : 0).arg(c.GetCode()).arg(fields.join(", "));
}

// One built frame and its two expected forms: the hex of its bytes, and the text that both
// Describe and the decoder must give. Where the hex is split into adjacent literals, the language
// joins them.
struct EncodeCase {
    const char* name;
    std::function<void(C_RJCommand&)> build;
    const char* hex;
    const char* decoded;
};

} // namespace

// The table pins down the layout: four fixed bytes, byte 4 with the answer mark and code, bytes 5
// to 8 with the id in big-endian order, then the fields, each a type byte and its data. Answer 5
// on id 8 gives 85 in byte 4, that is 0x80 plus 5. The text "20" becomes 08 323000 with its
// closing 0, and -70000 becomes 03 fffeee90.
TEST(CommandEncode, FramesMatchTheIndependentDecoder)
{
    const EncodeCase cases[] = {
        {"init 33", [](C_RJCommand& c) { c.Init(33); }, "524a02000000000021", "id=33 ans=0 code=0 fields=[]"},
        {"u32 then text", [](C_RJCommand& c) { c.Init(33); c.AddUInt32(1); c.AddQString("ab"); },
         "524a02000000000021" "0400000001" "08616200", "id=33 ans=0 code=0 fields=[u32:1, str:'ab']"},
        {"empty text", [](C_RJCommand& c) { c.Init(7); c.AddQString(""); }, "524a02000000000007" "0800",
         "id=7 ans=0 code=0 fields=[str:'']"},
        {"bool true", [](C_RJCommand& c) { c.Init(22); c.AddBool(true); }, "524a02000000000016" "0701",
         "id=22 ans=0 code=0 fields=[bool:true]"},
        {"u64 2^32+2", [](C_RJCommand& c) { c.Init(23); c.AddUInt64((quint64(1) << 32) + 2); },
         "524a02000000000017" "060000000100000002", "id=23 ans=0 code=0 fields=[u64:4294967298]"},
        {"manual backup", [](C_RJCommand& c) { c.Init(CMD_BACKUP); c.AddQString("20"); },
         "524a0200000000000108323000", "id=1 ans=0 code=0 fields=[str:'20']"},
        {"cancel of manual backup", [](C_RJCommand& c) { c.Init(CMD_BACKUP); c.AddQString("20"); c.SetAnswer(1); },
         "524a0200810000000108323000", "id=1 ans=1 code=1 fields=[str:'20']"},
        {"answer on id 0 does nothing", [](C_RJCommand& c) { c.Init(0); c.SetAnswer(5); },
         "524a02000000000000", "id=0 ans=0 code=0 fields=[]"},
        {"answer 5 on id 8", [](C_RJCommand& c) { c.Init(8); c.SetAnswer(5); },
         "524a02008500000008", "id=8 ans=1 code=5 fields=[]"},
        {"answer cleared", [](C_RJCommand& c) { c.Init(8); c.SetAnswer(5); c.ClearAnswer(); },
         "524a02000000000008", "id=8 ans=0 code=0 fields=[]"},
        {"signed and 16-bit types",
         [](C_RJCommand& c) { c.Init(20001); c.AddInt16(-2); c.AddUInt16(65535); c.AddInt32(-70000); c.AddInt64(-(qint64(1) << 40)); },
         "524a02000000004e21" "01fffe" "02ffff" "03fffeee90" "05ffffff0000000000",
         "id=20001 ans=0 code=0 fields=[i16:-2, u16:65535, i32:-70000, i64:-1099511627776]"},
        {"binary, empty binary, then a number",
         [](C_RJCommand& c) { c.Init(9); c.AddBinary("\x01\x02\x03", 3); c.AddBinary(nullptr, 0); c.AddUInt16(7); },
         "524a02000000000009" "0900000003010203" "0900000000" "020007",
         "id=9 ans=0 code=0 fields=[bin:010203, bin:, u16:7]"},
        {"UTF-8 text and 0-terminated bytes",
         [](C_RJCommand& c) { c.Init(14); c.AddQString(QString::fromUtf8("é")); c.AddString("xy"); c.AddString(nullptr); },
         "524a0200000000000e" "08c3a900" "08787900" "0800",
         "id=14 ans=0 code=0 fields=[str:'é', str:'xy', str:'']"},
        {"text cut at its first 0", [](C_RJCommand& c) { c.Init(14); c.AddQString(QString::fromUtf8("a\0b", 3)); },
         "524a0200000000000e" "086100", "id=14 ans=0 code=0 fields=[str:'a']"},
    };
    QList<QByteArray> frames;
    for (const EncodeCase& k : cases) {
        SCOPED_TRACE(k.name);
        C_RJCommand c;
        k.build(c);
        EXPECT_EQ(Bytes(c).toHex(), QByteArray(k.hex));
        EXPECT_EQ(Describe(c), QString::fromUtf8(k.decoded));
        frames << Bytes(c);
    }
    // The frames are decoded in one call, and a result belongs to its case by position alone. The
    // sizes are therefore compared with ASSERT first, which keeps cases[i] in range.
    const QStringList decoded = FrameToolDecodeAll(frames);
    ASSERT_EQ(decoded.size(), frames.size());
    for (int i = 0; i < decoded.size(); ++i)
        EXPECT_EQ(decoded[i], QString::fromUtf8(cases[i].decoded)) << cases[i].name;
}

TEST(CommandEncode, SizesCountsAnswerAndCode)
{
    // An empty frame is the 9 header bytes. A u32 adds its type byte and 4 data bytes, which makes
    // 14.
    C_RJCommand c(33);
    EXPECT_EQ(c.GetSize(), 9u);
    EXPECT_EQ(c.GetCount(), 0u);
    c.AddUInt32(1);
    EXPECT_EQ(c.GetSize(), 14u);
    EXPECT_EQ(c.GetCount(), 1u);
    c.AddQString("ab");
    QString text;
    ASSERT_TRUE(c.GetQString(1, text));
    EXPECT_EQ(text, "ab");
    QByteArray raw;
    ASSERT_TRUE(c.GetRaw(1, raw));
    EXPECT_EQ(raw, QByteArray("ab", 3));   // with its 0 byte

    C_RJCommand answer(8);
    answer.SetAnswer(5);
    EXPECT_TRUE(answer.IsAnswer());
    EXPECT_EQ(answer.GetCode(), 5);
    // Id 0 cannot become an answer: SetAnswer leaves both the mark and the code unset.
    C_RJCommand none(0);
    none.SetAnswer(5);
    EXPECT_FALSE(none.IsAnswer());
    EXPECT_EQ(none.GetCode(), 0);
}

TEST(CommandEncode, GrowthKeepsEveryEarlierByte)
{
    C_RJCommand c(CMD_CURRENT_FILE);
    EXPECT_EQ(c.GetCapacity(), 512u);
    QByteArray before;
    QList<quint32> capacities;
    for (quint32 i = 0; i < 300; ++i) {
        // The snapshot is retaken before each append, so a growth step that loses an earlier byte
        // fails at the very field that caused it.
        before = Bytes(c);
        c.AddUInt32(i);
        EXPECT_TRUE(Bytes(c).startsWith(before));
        // Notes a capacity only when it differs from the last one, which leaves just the sequence
        // of growth steps.
        if (capacities.isEmpty() || capacities.last() != c.GetCapacity())
            capacities << c.GetCapacity();
    }
    // 300 fields of 5 bytes after the header make 1509 bytes, so the buffer has to outgrow 512 and
    // then 1024.
    EXPECT_EQ(capacities, (QList<quint32>{512, 1024, 2048}));
    EXPECT_EQ(c.GetSize(), 9u + 300 * 5);
    for (quint32 i = 0; i < 300; ++i) {
        quint32 v = 0;
        ASSERT_TRUE(c.GetUInt32(i, v));
        EXPECT_EQ(v, i);
    }
}

// The frame is compared in three slices around the id: the five bytes before it, the id itself
// (00000011 for 17) and the two u64 fields from byte 9 on. The answer is set beforehand, so the
// first slice also shows that SetId keeps the mark and code.
TEST(CommandEncode, SetIdRewritesOnlyTheIdBytes)
{
    C_RJCommand c(10010);
    c.AddUInt64(5);
    c.AddUInt64(10);
    c.SetAnswer(3);
    const QByteArray before = Bytes(c);
    c.SetId(CMD_PROGRESS);
    const QByteArray after = Bytes(c);
    EXPECT_EQ(c.GetId(), CMD_PROGRESS);
    EXPECT_EQ(after.mid(5, 4).toHex(), QByteArray("00000011"));
    EXPECT_EQ(after.left(5), before.left(5));
    EXPECT_EQ(after.mid(9), before.mid(9));
    EXPECT_EQ(c.GetCount(), 2u);
}

namespace {
// In these cases the length and the header decide whether Parse accepts a frame. One with broken
// fields is still accepted, and count then includes the broken ones.
struct ParseCase {
    const char* name;
    const char* hex;
    bool accepted;
    int count;              // -1: not checked
    const char* logPart;    // "" for no error line
};
}

// After most broken fields the parser keeps an entry and goes on at the next byte. In 0400000001
// 086162 the u32 is one entry, 08 finds no closing 0 and is the second, and 61 and 62 are then
// taken as unknown type bytes, making 4. In 040000 the u32 lacks data, so its three bytes give
// three entries. A binary cut inside its length ends the table instead: 090000 counts 1.
TEST(CommandParse, TableOfFrames)
{
    const ParseCase cases[] = {
        {"8 bytes", "524a020000000000", false, 0, "Reception d'un buffer de taille invalide"},
        {"empty", "", false, 0, "Reception d'un buffer de taille invalide"},
        {"another header", "524a01000000000021", false, 0, "Entête de buffer invalide"},
        {"9 bytes", "524a02000000000021", true, 0, ""},
        {"bool 05 reads true", "524a02000000000021" "0705", true, 1, ""},
        {"text without its 0 at the end", "524a02000000000021" "0400000001" "086162", true, 4,
         "COMMANDE : Chaine sans caractere terminateur trouvé"},
        {"binary filling the frame exactly", "524a02000000000021" "0900000003010203", true, 1, ""},
        {"binary one byte over", "524a02000000000021" "0900000004010203", true, -1,
         "COMMANDE : Données binaire de taille superieur au buffer"},
        {"binary without length", "524a02000000000021" "090000", true, 1,
         "COMMANDE : Données binaires sans taille spécifiée"},
        {"fixed field past the end", "524a02000000000021" "040000", true, 3, ""},
        {"type byte alone at the end", "524a02000000000021" "0400000001" "06", true, 2, ""},
        {"no valid type byte", "524a02000000000021" "000aff63", true, 4, ""},
    };
    QList<QByteArray> acceptedFrames;
    QStringList ourReadings;
    for (const ParseCase& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh logger for each case, so the line count below belongs to this frame alone.
        RecordingLogger log;
        const QByteArray frame = QByteArray::fromHex(k.hex);
        C_RJCommand c;
        EXPECT_EQ(c.Parse(frame.constData(), quint32(frame.size())), k.accepted);
        // The size is that of the bytes handed in, also for a refused frame.
        EXPECT_EQ(c.GetSize(), quint32(frame.size()));
        if (k.count >= 0) {
            EXPECT_EQ(c.GetCount(), quint32(k.count));
        }
        if (*k.logPart) {
            // One line is expected even where a single fault leaves several entries, as with the
            // text that lacks its 0.
            ASSERT_EQ(log.Lines().size(), 1);
            EXPECT_TRUE(log.Lines()[0].startsWith("-Error-C_RJCommand::Parse > ")) << log.Lines()[0].toStdString();
            EXPECT_TRUE(log.Has(QString::fromUtf8(k.logPart)));
        } else {
            EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
        }
        if (k.accepted) {
            // Both lists grow together, so they stay in step for the comparison after the loop.
            // That comparison also covers the fields of the case whose count is -1.
            acceptedFrames << frame;
            ourReadings << Describe(c);
            // A parsed frame parses again to the same field table.
            C_RJCommand again(c.GetBuffer(), c.GetSize());
            EXPECT_TRUE(again.GetFields() == c.GetFields());
        }
    }
    // The independent decoder reads the same fields, malformed ones included.
    EXPECT_EQ(FrameToolDecodeAll(acceptedFrames).join("\n").toStdString(), ourReadings.join("\n").toStdString());
}

TEST(CommandParse, MalformedFieldsReadAsNoValue)
{
    // A field whose data is cut short stays in the table with size 0, and the getters treat that
    // as no value although the type matches. The outputs start with a marker, so a write on
    // failure would show.
    C_RJCommand text = Parsed(QByteArray::fromHex("524a02000000000021" "086162"));
    ASSERT_EQ(text.GetFields()[0].size, 0u);
    QString s = "untouched";
    QByteArray raw = "untouched";
    EXPECT_FALSE(text.GetQString(0, s));
    EXPECT_FALSE(text.GetRaw(0, raw));
    EXPECT_EQ(s, "untouched");
    EXPECT_EQ(raw, "untouched");

    // Three bytes follow the type byte where a u64 needs eight.
    C_RJCommand fixed = Parsed(QByteArray::fromHex("524a02000000000021" "06000000"));
    ASSERT_EQ(fixed.GetFields()[0].size, 0u);
    quint64 v = 77;
    EXPECT_FALSE(fixed.GetUInt64(0, v));
    EXPECT_EQ(v, 77u);

    C_RJCommand binary = Parsed(QByteArray::fromHex("524a02000000000021" "0900000003010203" "0701"));
    QByteArray bin;
    ASSERT_TRUE(binary.GetBinary(0, bin));
    EXPECT_EQ(bin.toHex(), "010203");
    // The offset points at the data, past the type byte and the 4-byte length, so it is 14. The
    // bool that follows reads correctly only if the parser then skipped exactly 3 data bytes.
    EXPECT_EQ(binary.GetFields()[0].offset, 9u + 5);
    bool b = false;
    EXPECT_TRUE(binary.GetBool(1, b));
    EXPECT_TRUE(b);
}

TEST(CommandParse, FramesOfTheIndependentEncoderReadBack)
{
    // The bytes come from the other encoder here, so a type number or byte order that Add and Get
    // both had wrong would not cancel out.
    const QByteArray backup = FrameToolEncode({"1", "str:20"});
    C_RJCommand c = Parsed(backup);
    EXPECT_EQ(c.GetId(), CMD_BACKUP);
    QString type;
    ASSERT_TRUE(c.GetQString(0, type));
    EXPECT_EQ(type, "20");

    // Values at the edge of their type, such as -32768 and 2^64 - 1, and one that needs more than
    // 32 bits would show a lost sign or width.
    const QByteArray all = FrameToolEncode({"16", "--answer", "3", "str:dossier/é.txt", "u32:2", "u32:9",
                                            "u64:1234567890123", "u64:0", "u64:18446744073709551615", "bool:false",
                                            "i16:-32768", "u16:17", "i32:-1", "i64:-9", "bin:00ff"});
    C_RJCommand d = Parsed(all);
    EXPECT_EQ(Describe(d), QString::fromUtf8("id=16 ans=1 code=3 fields=[str:'dossier/é.txt', u32:2, u32:9, "
                                             "u64:1234567890123, u64:0, u64:18446744073709551615, bool:false, "
                                             "i16:-32768, u16:17, i32:-1, i64:-9, bin:00ff]"));
}

TEST(CommandParse, GettersRefuseOtherTypesAndIndexesAndLeaveOutputs)
{
    // One field of each type, so an index matches a single typed getter. GetRaw is the exception:
    // it shares the text field with GetQString and refuses the binary one.
    C_RJCommand c(CMD_SCAN_PROGRESS);
    c.AddInt16(1); c.AddUInt16(2); c.AddInt32(3); c.AddUInt32(4); c.AddInt64(5); c.AddUInt64(6);
    c.AddBool(true); c.AddQString("t"); c.AddBinary("b", 1);
    C_RJCommand p(c.GetBuffer(), c.GetSize());
    // Fields sit at 0 to 8; 9 is one past the last and 1000 far beyond it.
    const quint32 indexes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000};
    for (quint32 i : indexes) {
        SCOPED_TRACE(i);
        // The start values differ from the stored ones, which tells a write from an untouched
        // output. At index 1, for instance, only u16 changes, from 7 to 2.
        qint16 i16 = -7; quint16 u16 = 7; qint32 i32 = -7; quint32 u32 = 7; qint64 i64 = -7; quint64 u64 = 7;
        bool b = false; QString s = "keep"; QByteArray raw = "keep"; QByteArray bin = "keep";
        EXPECT_EQ(p.GetInt16(i, i16), i == 0);
        EXPECT_EQ(p.GetUInt16(i, u16), i == 1);
        EXPECT_EQ(p.GetInt32(i, i32), i == 2);
        EXPECT_EQ(p.GetUInt32(i, u32), i == 3);
        EXPECT_EQ(p.GetInt64(i, i64), i == 4);
        EXPECT_EQ(p.GetUInt64(i, u64), i == 5);
        EXPECT_EQ(p.GetBool(i, b), i == 6);
        EXPECT_EQ(p.GetQString(i, s), i == 7);
        EXPECT_EQ(p.GetRaw(i, raw), i == 7);
        EXPECT_EQ(p.GetBinary(i, bin), i == 8);
        EXPECT_EQ(i16, i == 0 ? 1 : -7);
        EXPECT_EQ(u16, i == 1 ? 2 : 7);
        EXPECT_EQ(i32, i == 2 ? 3 : -7);
        EXPECT_EQ(u32, i == 3 ? 4u : 7u);
        EXPECT_EQ(i64, i == 4 ? 5 : -7);
        EXPECT_EQ(u64, i == 5 ? 6u : 7u);
        EXPECT_EQ(b, i == 6);
        EXPECT_EQ(s, i == 7 ? "t" : "keep");
        EXPECT_EQ(raw, i == 7 ? QByteArray("t", 2) : QByteArray("keep"));
        EXPECT_EQ(bin, i == 8 ? QByteArray("b") : QByteArray("keep"));
    }
}

TEST(CommandEquals, Table)
{
    // Equality looks at the id and the fields and leaves out the answer code, so a request matches
    // its own answer. Two commands with id 0 do not compare equal, even when built alike.
    struct Case {
        const char* name;
        std::function<void(C_RJCommand&, C_RJCommand&)> build;
        bool equal;
    } cases[] = {
        {"same id, no field", [](C_RJCommand& a, C_RJCommand& b) { a.Init(33); b.Init(33); }, true},
        {"id 0", [](C_RJCommand& a, C_RJCommand& b) { a.Init(0); b.Init(0); }, false},
        {"answer code alone", [](C_RJCommand& a, C_RJCommand& b) {
             a.Init(1); a.AddQString("20"); b.Init(1); b.AddQString("20"); b.SetAnswer(1); }, true},
        {"another field byte", [](C_RJCommand& a, C_RJCommand& b) {
             a.Init(6); a.AddQString("ab"); b.Init(6); b.AddQString("ac"); }, false},
        {"another id", [](C_RJCommand& a, C_RJCommand& b) { a.Init(33); b.Init(34); }, false},
        {"one more field", [](C_RJCommand& a, C_RJCommand& b) {
             a.Init(1); a.AddQString("20"); b.Init(1); b.AddQString("20"); b.AddBool(false); }, false},
        {"parsed against built", [](C_RJCommand& a, C_RJCommand& b) {
             a.Init(4); a.AddBool(true); a.AddQString("/x/"); b.Parse(a.GetBuffer(), a.GetSize()); }, true},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        C_RJCommand a, b;
        k.build(a, b);
        EXPECT_EQ(a.Equals(&b), k.equal);
    }
    C_RJCommand a(33);
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_TRUE(a.ToString().isEmpty());
}

TEST(CommandEvent, OwnsItsCommand)
{
    // Static because a local class cannot use the automatic variables of its function. The count
    // reaches 1 when SetCommand replaces the first command and 2 when the event leaves its scope.
    static int destroyed = 0;
    struct Counted : C_RJCommand {
        ~Counted() override { ++destroyed; }
    };
    {
        C_RJCommandEvent event;
        EXPECT_EQ(event.type(), QEvent::User);
        EXPECT_EQ(int(event.type()), 1000);
        EXPECT_EQ(event.GetCommand(), nullptr);
        auto* first = new Counted;
        event.SetCommand(first);
        EXPECT_EQ(event.GetCommand(), first);
        event.SetCommand(new Counted);
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 2);
}
