#pragma once

#include <string>
#include <vector>

namespace relquill {

// One stretch of an expanded Media= template: what a placeholder (or a track block) gave, or text
// written in the template.
struct TemplatePiece {
    bool placeholder = false;
    std::string text;
};

// Joins the pieces so that a parameter without a value takes its separator with it:
//
// - Text written between two placeholders holds a separator when it has a run of the marks , ; / | -
//   and blanks that ends in a blank or at the text's end (the last such run counts: ", " in " fps, ",
//   none in " kb/s"), or when it is blanks only. A text with a line break holds none.
// - Placeholders with no separator between them make one item (%Width%x%Height%). The text between a
//   separator and a placeholder belongs to that placeholder's item (" fps" in "%FrameRate% fps, "), and
//   so does the text after the last placeholder up to a bracket ([ ] ( ) { } < >) or a line break.
// - An item none of whose placeholders has a value is left out with its text and the separator after
//   it; the separators after the last item that has a value go too. Text before the first placeholder,
//   and from that bracket or line break on, stays as written.
std::string joinTemplatePieces(const std::vector<TemplatePiece>& pieces);

} // namespace relquill
