#pragma once

#include "cli/cli_options.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace relquill {

class NamedValues;

// What `publish` takes from the release file: what "генерировать" makes of it with the template, where
// its section posts, and what the release keeps of earlier work.
struct PublishedRelease {
    std::string title;
    std::string post;
    std::string newTopicAddress; // the section's URL: only its forum number is used
    std::string torrent;         // the .torrent the release keeps ("" for none)
    std::string topic;           // the topic it was already published as ("" for none)
};

struct PublishHooks {
    // Loads FILE.rql with TEMPLATE; throws CliFailure as `post` does.
    std::function<PublishedRelease(const std::string& file, const std::string& templateName)> load;
    // Keeps the topic's address with the release.
    std::function<void(const std::string& file, const std::string& topic)> recordTopic;
    // The password relquill saved for a member name, if any.
    std::function<std::string(const std::string& user)> savedPassword;
    // Tests point the forum's host and port at their own server (set after config.ini is read).
    std::function<void(NamedValues&)> connectTo;
};

// relquill-cli publish FILE.rql TEMPLATE [--torrent FILE.torrent] [--draft] [--again] [--user NAME]
// [--password-stdin]: logs in as the window does, publishes the release's topic with its .torrent and
// prints the topic's address. `call` is the command line read. Throws CliFailure with the reason on
// failure (nothing printed as the address).
int runPublishCommand(const std::filesystem::path& root, const CliCall& call, const PublishHooks& hooks);

} // namespace relquill
