#include "core/recovery_record.h"

#include <gtest/gtest.h>

#include <string>

namespace relquill {
namespace {

RecoveryRecord form() {
    RecoveryRecord record;
    record.section = "Фильмы";
    record.releaseFile = "/home/м/релиз 1.rql";
    record.templateName = "альфа.tpl";
    record.values = {{"title", "Сказки\r\nморя"},
                     {"empty", ""},
                     {"odd id", " spaces \t and tabs "},
                     {"", "a value whose field has no name"}};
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
    for (const RecoveryRecord& record : {form(), post(), empty, emptyPost}) {
        const std::string bytes = serializeRecovery(record);
        const RecoveryParse parse = parseRecovery(bytes);
        ASSERT_TRUE(parse.record) << parse.problem << "\n" << bytes;
        EXPECT_EQ(*parse.record, record) << bytes;
    }
}

TEST(RecoveryRecord, FileIsPlainLinesOfHex) {
    RecoveryRecord record;
    record.section = "ab";
    record.values = {{"x", "c d"}};
    EXPECT_EQ(serializeRecovery(record),
              "relquill-recovery 1\nkind form\nsection 6162\nfile \ntemplate \nvalue 78 632064\nend\n");
}

TEST(RecoveryRecord, DamagedOrForeignFilesGiveNoRecord) {
    const std::string good = serializeRecovery(form());
    const std::string header = "relquill-recovery 1\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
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
