#pragma once

#include <string>
#include <utility>
#include <vector>

namespace noteweft::LaneOptions
{

/** A command-line option that sets one lane of the step pattern beside the steps. */
struct LaneOption
{
    const char* name;     // "--ratchets"
    const char* typeName; // "R1,R2,..."
    const char* help;
};

/** The lane options, in the order --help lists them. */
const std::vector<LaneOption>& list();

/** The "Pattern" element's attributes (name and saved text) an option's text sets: the lane's
    values, the first entries as given and the rest as a new pattern has them, and its
    length, the count given. Fills `error` and returns nothing when the text does not parse. */
std::vector<std::pair<std::string, std::string>> attributesOf(const std::string& optionName,
                                                              const std::string& text, std::string& error);
} // namespace noteweft::LaneOptions
