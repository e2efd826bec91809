#pragma once

#include <QString>

namespace relquill::bench {

// A release post of the usual size (about 6 KiB of BBCode, no web pictures, so that nothing is fetched),
// numbered so that two previews of it differ.
inline QString typicalPost(int number) {
    QString post =
        QStringLiteral("[center][size=24][b]Ocean Tales %1 (2008) BDRip 1080p[/b][/size][/center]\r\n")
            .arg(number);
    for (int i = 0; i < 40; ++i)
        post += QStringLiteral("[b]Поле %1:[/b] значение поля номер %1, [i]с пометкой[/i] и [u]ссылкой[/u] "
                               "[url=http://127.0.0.1/t/%1]на тему[/url]\r\n")
                    .arg(i);
    post += QStringLiteral("[spoiler=MediaInfo][pre]General\r\nFormat : Matroska\r\nDuration : 1 h 42 min"
                           "[/pre][/spoiler]\r\n[quote]Описание релиза в несколько строк.[/quote]\r\n");
    return post;
}

} // namespace relquill::bench
