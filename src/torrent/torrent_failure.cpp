/*
 * Words a TorrentFailure as one line of text. torrentFailureText gets the reason from reasonText,
 * which passes the sparse case on to sparseText, and puts the path in front when there is one.
 * Which fields are read depends on the cause, so whoever fills the struct must set those its cause
 * uses.
 */
#include "torrent/torrent_failure.h"

#include "core/file_io.h"
#include "core/text_safety.h"
#include "media/media_format.h"

namespace relquill {

namespace {

std::string sparseText(const TorrentFailure& failure) {
    std::string text = "разреженный файл — " + formatMediaSize(failure.size) + " по размеру, " +
                       formatMediaSize(failure.allocated) + " на диске";
    // `count` leaves out the file already described: of three sparse files it is 2, and for a
    // single one it is 0 and the bracket is dropped.
    if (failure.count > 0)
        text += " (и ещё таких файлов: " + std::to_string(failure.count) + ")";
    return text + ". Пропуски в нём читаются как нули; такой файл (скорее всего, не докачанный) в торрент не "
                  "берётся";
}

std::string reasonText(const TorrentFailure& failure) {
    using Cause = TorrentFailure::Cause;
    // There is no default label, so a compiler that checks enum switches can point at a new cause
    // without wording.
    switch (failure.cause) {
    case Cause::None:
        return {};
    case Cause::NoSuchPath:
        return "нет такого файла или папки";
    case Cause::Link:
        return "это символьная ссылка, а по ссылкам торрент не делается";
    case Cause::NotFileOrFolder:
        return "не файл и не папка";
    case Cause::NothingToShare:
        return "в папке нет файлов для раздачи";
    case Cause::AllEmpty:
        return "все файлы пустые, раздавать нечего";
    // `count` is the limit that was passed, not the number of entries found.
    case Cause::TooManyEntries:
        return "в папке больше " + std::to_string(failure.count) +
               " файлов и папок, торрент из такой не делается";
    case Cause::BadName:
        return failure.detail + " — такое имя в торрент не записать, переименуйте файл или папку";
    case Cause::Sparse:
        return sparseText(failure);
    case Cause::System:
        return systemReason(failure.code);
    case Cause::Shrank:
        return "файл стал короче, пока читался";
    case Cause::Changed:
        return "файл изменился, пока читался";
    case Cause::Vanished:
        return "файл пропал или заменён, пока читался";
    case Cause::Library:
        return "библиотека торрентов не смогла сделать торрент (" + terminalSafe(failure.detail) + ")";
    case Cause::Unavailable:
        return terminalSafe(failure.detail);
    }
    return {};
}

} // namespace

std::string torrentFailureText(const TorrentFailure& failure) {
    const std::string reason = reasonText(failure);
    // An empty reason wins over a set path, so Cause::None never yields a bare "PATH: ".
    if (reason.empty() || failure.path.empty())
        return reason;
    return terminalSafe(failure.path) + ": " + reason;
}

} // namespace relquill
