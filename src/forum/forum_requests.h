#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relquill {

// The four HTTP/1.1 requests the program sends to the forum. Inputs are UTF-8; every builder returns
// the request as it goes on the wire: windows-1251 bytes, lines ending in CR LF.

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// name=value pairs joined by "&". Each value is encoded byte by byte from its windows-1251 form:
// ASCII letters and digits stay, every other byte becomes "%" and two upper-case hex digits.
std::string queryEncode(const QueryParameters& parameters);

// The stored request template 1-4 (log-in submission, log-in page, forum index, forum page) with the
// forum host written in, and how many placeholders it takes.
std::string requestTemplate(int number);
int requestPlaceholderCount(int number);

// "%%" is a literal "%", "%n" (n up to `placeholderCount`) the n-th value; a missing value is empty
// and inserted values are never searched again.
std::string fillRequestTemplate(std::string_view text, int placeholderCount, std::vector<std::string> values);

std::string logInPageRequest();
std::string logInSubmissionBody(std::string_view userName, std::string_view password,
                                std::string_view formId);
std::string logInSubmissionRequest(std::string_view userName, std::string_view password,
                                   std::string_view formId);
std::string forumIndexRequest(std::string_view sessionId);
std::string forumPageRequest(std::string_view page, std::string_view sessionId);

// The posting form of forum `forumNumber`, asked for with the session's id and browser name.
std::string postingFormRequest(int forumNumber, std::string_view sessionId);
// A submission of the posting form to `target` (a path and query on the forum host), its body
// multipart/form-data with `boundary`; `referer` is the path of the page the form came from.
std::string postingSubmissionRequest(std::string_view target, std::string_view referer,
                                     std::string_view boundary, std::string_view body);

} // namespace relquill
