/*
 * Checks how media and torrent data turn into values for a form's fields, and which of them may
 * overwrite what is already there. Plain field definitions and a made-up film go in; a list of
 * fills comes out, each pairing a field's index with its value. That list is then compared with
 * the form's present values to decide whether to ask, what to apply after yes or no, and what to
 * tell the member. No form or file is involved.
 */
#include "generator/fill_texts.h"
#include "generator/media_fill.h"
#include "generator/torrent_fill.h"

#include <gtest/gtest.h>

using namespace relquill;

namespace {

FieldDefinition field(const char* identifier, std::optional<FieldKind> kind, const char* media) {
    FieldDefinition definition;
    definition.identifier = identifier;
    definition.kind = kind;
    definition.media = media;
    return definition;
}

// Duration is in milliseconds: 6137000 is 6137 seconds, which is 1 hour, 42 minutes and 17
// seconds. Two audio tracks are needed to show how the separator between them is written.
MediaProperties film() {
    MediaProperties media;
    media.general = {{"Format", "Matroska"}, {"FileSize", "1470000000"}, {"Duration", "6137000"}};
    media.video = {{{"Format", "AVC"}, {"Width", "720"}, {"Height", "304"}}};
    media.audio = {{{"Format", "AC-3"}}, {{"Format", "DTS"}}};
    media.report = "General\r\nFormat : Matroska\r\n";
    return media;
}

} // namespace

TEST(MediaFill, EveryFieldWithMediaGetsItsValue) {
    const std::vector<FieldDefinition> fields = {
        field("title", FieldKind::Word, ""), // no Media=: untouched
        field("duration", FieldKind::Word, "%Duration:time%"),
        field("audio", FieldKind::Text, "[Audio|/r/n]%Format%[/Audio]"),
        field("audio_line", FieldKind::Combobox, "[Audio|/r/n]%Format%[/Audio]"), // one line: ", "
        field("report", FieldKind::Text, "report"),                               // final line break dropped
        field("odd", std::nullopt, "%Format%"),                                   // no kind: holds nothing
        field("width", FieldKind::Word, "%Video;Width%"),
        field("menu", FieldKind::Word, "%Menu;Format%"), // nothing: left out
    };
    // Indexes are positions in the list of fields, so 0, 5 and 7 are missing, not renumbered. The
    // /r/n separator becomes a line break in a Text field and a comma with a space in a Combobox,
    // which holds one line.
    const std::vector<MediaFill> expected = {{1, "01:42:17"},
                                             {2, "AC-3\r\nDTS"},
                                             {3, "AC-3, DTS"},
                                             {4, "General\r\nFormat : Matroska"},
                                             {6, "720"}};
    EXPECT_EQ(mediaFills(fields, film()), expected);
}

TEST(MediaFill, FilledFieldsAreReplacedOnlyWhenAllowed) {
    const std::vector<MediaFill> fills = {{0, "00:00:02"}, {1, "Matroska"}, {2, "1 GB"}};
    const struct {
        std::vector<std::string> values;
        // True when a fill would change a field that is not blank. A field holding 01:00:00
        // against a fill of 00:00:02 asks; one already holding the fill's value does not, and that
        // fill is dropped from both lists.
        bool asks;
        std::vector<MediaFill> withYes;
        std::vector<MediaFill> withNo;
    } cases[] = {
        {{"", "", ""}, false, fills, fills},
        {{"  ", "\r\n", ""}, false, fills, fills}, // blanks are not a member's work
        {{"01:00:00", "", ""}, true, fills, {{1, "Matroska"}, {2, "1 GB"}}},
        {{"00:00:02", "Matroska", ""}, false, {{2, "1 GB"}}, {{2, "1 GB"}}}, // same values: nothing to ask
        {{"a", "b", "c"}, true, fills, {}},
        {{}, false, fills, fills}, // fewer values than fields: the rest are empty
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mediaFillsReplaceFilled(fills, c.values), c.asks);
        EXPECT_EQ(mediaFillsToApply(fills, c.values, true), c.withYes);
        EXPECT_EQ(mediaFillsToApply(fills, c.values, false), c.withNo);
    }
}

TEST(TorrentFill, EveryFieldWithTorrentGetsItsValue) {
    TorrentContent content;
    content.name = "Фильм";
    content.files = {{{}, "Фильм.mkv", 1470000000, {}}, {{}, "Субтитры/рус.srt", 2048, {}}};
    content.totalSize = 1470002048;
    // Gives each field a Media key as well, so a value taken from the wrong key, or a fallback to
    // Media when Torrent is empty, would show in the result.
    const auto torrentField = [](const char* identifier, std::optional<FieldKind> kind, const char* torrent) {
        FieldDefinition definition = field(identifier, kind, "%Format%");
        definition.torrent = torrent;
        return definition;
    };
    const std::vector<FieldDefinition> fields = {
        field("title", FieldKind::Word, ""),             // neither key: untouched
        torrentField("size", FieldKind::Word, "%size%"), // Media= does not count here
        torrentField("files", FieldKind::Text, "%files% файла:/r/n%list%"),
        torrentField("files_line", FieldKind::Combobox, "%list%"), // one line: ", "
        torrentField("hash", FieldKind::Word, "%infohash%"),
        torrentField("odd", std::nullopt, "%size%"), // no kind: holds nothing
        torrentField("nothing", FieldKind::Word, ""),
    };
    // Sizes divide by 1024: 1470002048 bytes over 1073741824 is about 1.37 GB, and 2048 bytes is 2
    // KB. The hash goes in with small letters and comes out in capitals.
    const std::vector<MediaFill> expected = {
        {1, "1.37 GB"},
        {2, "2 файла:\r\nФильм.mkv (1.37 GB)\r\nСубтитры/рус.srt (2 KB)"},
        {3, "Фильм.mkv (1.37 GB), Субтитры/рус.srt (2 KB)"},
        {4, "00FF00FF00FF00FF00FF00FF00FF00FF00FF00FF"},
    };
    EXPECT_EQ(torrentFills(fields, content, "00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff"), expected);
}

TEST(MediaFill, TheMemberIsToldWhichFieldsByTheirCaptions) {
    std::vector<FieldDefinition> fields = {field("duration", FieldKind::Word, "%Duration:time%"),
                                           field("format", FieldKind::Word, "%Format%"),
                                           field("size", FieldKind::Word, "%FileSize:size%")};
    fields[0].name = "Продолжительность";
    fields[1].name = "Формат";
    // The third has no caption: its identifier names it.
    const std::vector<MediaFill> fills = {{0, "00:00:02"}, {1, "Matroska"}, {2, "1 GB"}};
    // In the second row the answer is no: the duration and size keep their values and are named in
    // the question, while the empty format is filled and named in the note.
    const struct {
        std::vector<std::string> values;
        bool yes;
        const char* question; // "" when nothing is asked
        const char* note;
    } cases[] = {
        {{"", "", ""}, true, "", " — заполнено: Продолжительность, Формат, size"},
        {{"01:00:00", "", "2 GB"},
         false,
         "Заменить заполненные поля?\n— Продолжительность\n— size",
         " — заполнено: Формат"},
        {{"01:00:00", "Matroska", "2 GB"},
         true,
         "Заменить заполненные поля?\n— Продолжительность\n— size",
         " — заполнено: Продолжительность, size"},
        {{"a", "b", "c"},
         false,
         "Заменить заполненные поля?\n— Продолжительность\n— Формат\n— size",
         " — поля не изменились"},
        {{"00:00:02", "Matroska", "1 GB"}, true, "", " — поля не изменились"},
    };
    for (const auto& c : cases) {
        const std::vector<MediaFill> replacing = mediaFillsReplacing(fills, c.values);
        EXPECT_EQ(replacing.empty() ? ""
                                    : replaceQuestionText("Заменить заполненные поля?", fields, replacing),
                  c.question);
        // The last argument tells whether there was something to fill. With true an empty list
        // gives the note that nothing changed; with false it gives no note.
        EXPECT_EQ(filledFieldsNote(fields, mediaFillsToApply(fills, c.values, c.yes), true), c.note)
            << c.question;
    }
    EXPECT_EQ(filledFieldsNote(fields, {}, false), "") << "nothing to fill: nothing to say";
}
