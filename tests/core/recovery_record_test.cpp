/*
 * Checks the text format of a recovery record from both directions: records pass through
 * serializeRecovery and parseRecovery and must come back equal, while exact strings pin what is
 * written. form() builds the base record that wholeRelease() extends and that the damage cases cut
 * or lengthen. When parseRecovery refuses its input, the record in its answer is unset and the
 * problem must hold a text.
 */
#include "core/recovery_record.h"

#include <gtest/gtest.h>

#include <string>

namespace relquill {
namespace {

// The values hold what would break a plain line format: a CR LF, a tab, a space inside an id, an
// empty value and an empty id. The kind keeps its default, which is written as "kind form".
RecoveryRecord form() {
    RecoveryRecord record;
    record.section = "Фильмы";
    record.releaseFile = "/home/м/релиз 1.rql";
    record.extras.templateName = "альфа.tpl";
    record.values = {{"title", "Сказки\r\nморя"},
                     {"empty", ""},
                     {"odd id", " spaces \t and tabs "},
                     {"", "a value whose field has no name"}};
    return record;
}

// A form with the whole release: an edited post, media, torrent, screenshots and topic.
RecoveryRecord wholeRelease() {
    RecoveryRecord record = form();
    record.extras.postEdited = true;
    record.extras.postTitle = "Amélie — 海洋 ½ 🎬";
    record.extras.postText = "[b]a[/b]\n\n";
    record.extras.mediaPath = "/видео/Amélie.mkv";
    record.extras.torrentPath = "/видео/Amélie.torrent";
    record.extras.shots = "[img]http://127.0.0.1/1.png[/img]";
    record.extras.topicAddress = "http://127.0.0.1/viewtopic.php?t=1";
    return record;
}

RecoveryRecord post() {
    RecoveryRecord record;
    record.kind = RecoveryRecord::Kind::Post;
    record.title = "Ocean Tales (2008)";
    record.text = "[b]line[/b]\n\nend\xC2\xA0with a no-break space\n";
    return record;
}

TEST(RecoveryRecord, EveryTextComesBackAsItWas) {
    const RecoveryRecord empty; // a form with nothing picked or typed
    RecoveryRecord emptyPost;
    emptyPost.kind = RecoveryRecord::Kind::Post;
    RecoveryRecord emptyEditedPost = form(); // the member emptied the post: still an edited one
    emptyEditedPost.extras.postEdited = true;
    for (const RecoveryRecord& record : {form(), post(), empty, emptyPost, wholeRelease(), emptyEditedPost}) {
        const std::string bytes = serializeRecovery(record);
        const RecoveryParse parse = parseRecovery(bytes);
        // Ends the test before the next line would dereference an unset record.
        ASSERT_TRUE(parse.record) << parse.problem << "\n" << bytes;
        EXPECT_EQ(*parse.record, record) << bytes;
    }
}

TEST(RecoveryRecord, FileIsPlainLinesOfHex) {
    RecoveryRecord record;
    record.section = "ab";
    record.values = {{"x", "c d"}};
    // Two hex digits stand for each byte, so the space in "c d" becomes 20 and cannot be taken for
    // the one between id and value. The empty file and template still get their lines.
    EXPECT_EQ(serializeRecovery(record),
              "relquill-recovery 1\nkind form\nsection 6162\nfile \ntemplate \nvalue 78 632064\nend\n");
}

// The rest of the release is lines of its own, only when there is any: records written before there
// was a rest read as having none.
TEST(RecoveryRecord, TheRestOfTheReleaseIsOptionalLines) {
    RecoveryRecord record;
    record.section = "ab";
    record.extras.templateName = "t";
    record.extras.postEdited = true;
    record.extras.mediaPath = "m";
    record.extras.topicAddress = "u";
    // Both post lines appear although their texts are empty, because it is their presence that
    // carries postEdited. The empty torrent and shots get no line, and "m" shows that hex letters
    // are upper case: 6D.
    EXPECT_EQ(serializeRecovery(record), "relquill-recovery 1\nkind form\nsection 6162\nfile \ntemplate 74\n"
                                         "post-title \npost-text \nmedia 6D\ntopic 75\nend\n");

    const RecoveryParse older =
        parseRecovery("relquill-recovery 1\nkind form\nsection 6162\nfile \ntemplate 74\nvalue 78 79\nend\n");
    ASSERT_TRUE(older.record) << older.problem;
    EXPECT_EQ(older.record->extras.templateName, "t");
    EXPECT_FALSE(older.record->extras.postEdited);
    // Comparing extras as a whole also catches a field that the parser fills without a line for
    // it.
    ReleaseExtras onlyTemplate;
    onlyTemplate.templateName = "t";
    EXPECT_EQ(older.record->extras, onlyTemplate);
    EXPECT_EQ(older.record->values, (std::vector<std::pair<std::string, std::string>>{{"x", "y"}}));

    const RecoveryParse postInPost = parseRecovery("relquill-recovery 1\nkind post\nmedia 41\nend\n");
    EXPECT_FALSE(postInPost.record) << "a form's line in a post record";
}

TEST(RecoveryRecord, DamagedOrForeignFilesGiveNoRecord) {
    // This text parses as it stands, so the bytes cut off or added are what must cause the
    // refusal.
    const std::string good = serializeRecovery(form());
    const std::string header = "relquill-recovery 1\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Taking 4 bytes off removes the "end" line and leaves whole lines before it; taking 1 off
    // leaves "end" without its line break. The zero-byte case states its length, 20 + 10 + 2 + 4 =
    // 36, because a string built from the bare literal would stop at the zero.
    const Case cases[] = {
        {"empty", ""},
        {"a release file", "[main]\r\nType=D4E8EBFCECFB\r\n[Values]\r\n"},
        {"a newer version", "relquill-recovery 2\nkind form\nend\n"},
        {"header only", header},
        {"cut off before end", good.substr(0, good.size() - 4)},
        {"cut off inside a line", good.substr(0, good.size() / 2)},
        {"no final line break", good.substr(0, good.size() - 1)},
        {"text after the end", good + "section 41\n"},
        {"odd number of digits", header + "kind form\nsection 616\nend\n"},
        {"not a hex digit", header + "kind form\nsection 6G\nend\n"},
        {"unknown kind", header + "kind picture\nend\n"},
        {"no kind", header + "section 41\nend\n"},
        {"two kinds", header + "kind form\nkind post\nend\n"},
        {"unknown line", header + "kind form\ncolour 41\nend\n"},
        {"post line in a form", header + "kind form\ntitle 41\nend\n"},
        {"value without its text", header + "kind form\nvalue 41\nend\n"},
        {"extra word", header + "kind post\ntitle 41 42\nend\n"},
        {"CR LF lines", "relquill-recovery 1\r\nkind form\r\nend\r\n"},
        {"zero bytes", std::string("relquill-recovery 1\nkind form\n\0\nend\n", 36)},
    };
    for (const Case& c : cases) {
        const RecoveryParse parse = parseRecovery(c.bytes);
        EXPECT_FALSE(parse.record) << c.name;
        EXPECT_FALSE(parse.problem.empty()) << c.name;
    }
}

} // namespace
} // namespace relquill
