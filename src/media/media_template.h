#pragma once

#include "media/media_properties.h"

#include <string>
#include <string_view>

namespace relquill {

// A field's Media= template: what the field gets from a media file's properties.
//
//   report                   the whole text report (letter case ignored; nothing else in the value)
//   %Parameter%              a parameter of the general part: %Format%, %OverallBitRate/String%
//   %Video;Parameter%        a parameter of the first video track (also General;, Audio; and Text;,
//                            each the first such track)
//   %Parameter:size%         the parameter's number as a size in bytes, written "1.37 GB"
//   %Parameter:time%         the parameter's number as milliseconds, written "01:42:17"
//   [Audio|SEP]...[/Audio]   the text between the markers once for every audio track, joined by SEP;
//                            inside it %Parameter% is the track's own (%General;...% and %Video;...%
//                            still work). [Video|SEP] and [Text|SEP] blocks go over video and text
//                            tracks the same way. A track for which no parameter inside has a value
//                            is left out. A block without its end marker runs to the template's end.
//   /r/n                     a line break (CR LF), as in Hint; also inside SEP
//   %%                       one "%"
//
// Parameter names are MediaInfo's own (letter case ignored); any other text is copied as it stands,
// so BBCode such as [b] stays as written. A placeholder for a missing parameter or track is empty and
// takes the separator next to it along (joinTemplatePieces says how); a template in which no
// placeholder has a value gives "" (the field is then left as it is).
std::string expandMediaTemplate(std::string_view mediaTemplate, const MediaProperties& media);

// Whether a template is the whole-report form.
bool isMediaReportTemplate(std::string_view mediaTemplate);

} // namespace relquill
