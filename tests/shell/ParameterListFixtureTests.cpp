// The parameter list's promise: a host parameter is one line of HostParameters.def, and
// everything else follows from it. This executable is built from the sources that read the
// list, with the list that fixture/ThrowawayParameterTable.def makes (the plug-in's and one
// throwaway parameter more) and the throwaway's engine field; each test finds the throwaway
// where a parameter must appear.
#include "HostedPlugin.h"
#include "PluginSettings.h"
#include "RenderPlugin.h"
#include "plugin/HostParameters.h"
#include "plugin/ParameterSet.h"
#include "plugin/SettingList.h"
#include "plugin/StateDocument.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace noteweft
{

namespace
{
/** A processor with nothing but the parameter set. (A graph is the framework's processor
    that needs no class of its own.) */
struct BareProcessor
{
    juce::AudioProcessorGraph processor;
    ParameterSet parameters{processor};
};

/** The render tool's view of the bare processor: its parameters and its state. */
class BareRenderPlugin final : public RenderPlugin
{
public:
    explicit BareRenderPlugin(BareProcessor& bare) : processor(bare) {}

    void processBlock(const testhost::TransportState&, int, juce::MidiBuffer&) override {}
    juce::String nameAndVersion() const override { return "bare"; }
    juce::String wayName() const override { return "built in"; }
    juce::String origin() const override { return {}; }
    juce::String messageLimitation() const override { return {}; }
    juce::AudioProcessorParameter* findParameter(const juce::String& id) override
    {
        return processor.parameters.getTree().getParameter(id);
    }
    juce::MemoryBlock getPluginState() override
    {
        juce::MemoryBlock block;
        StateDocument::writeBlock(processor.parameters, block);
        return block;
    }
    void setPluginState(const juce::MemoryBlock& state) override
    {
        StateDocument::applyBlock(state.getData(), static_cast<int>(state.getSize()), processor.parameters);
    }
    void setNonRealtime(bool) override {}
    void prepare(double, int) override {}

private:
    BareProcessor& processor;
};

constexpr auto throwaway = HostParameters::throwaway;
} // namespace

TEST(ParameterListFixture, TheLineMakesATypedHandleAndAPlaceInTheHostsList)
{
    static_assert(std::is_same_v<decltype(throwaway)::Type, juce::AudioParameterInt>);
    EXPECT_EQ(throwaway.index, HostParameters::count - 1) << "the last line, the last place";
    EXPECT_STREQ(HostParameters::ids[throwaway.index], throwaway.id);
    EXPECT_EQ(hostParameterList().size(), std::size_t(HostParameters::count));
}

TEST(ParameterListFixture, TheLayoutHasTheParameterAsItsLineSaysAndTheSetHoldsItTyped)
{
    BareProcessor processor;
    auto& set = processor.parameters;
    auto* parameter = dynamic_cast<juce::AudioParameterInt*>(set.getTree().getParameter(throwaway.id));
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(set.throwaway, parameter);
    EXPECT_EQ(&set[throwaway], parameter);
    EXPECT_EQ(parameter->getName(32), "Throwaway");
    EXPECT_EQ(parameter->getRange().getStart(), 0);
    EXPECT_EQ(parameter->getRange().getEnd(), 9);
    EXPECT_EQ(parameter->get(), 3);
    EXPECT_EQ(parameter->getVersionHint(), 18);
    EXPECT_EQ(processor.processor.getParameters().getLast(), parameter) << "hosts list it last";
}

TEST(ParameterListFixture, TheEnginesSnapshotCarriesItsValue)
{
    BareProcessor processor;
    auto& set = processor.parameters;
    EXPECT_EQ(set.engineSettings().throwaway, 3);
    *set.throwaway = 7;
    EXPECT_EQ(set.engineSettings().throwaway, 7);
}

TEST(ParameterListFixture, TheSavedDocumentHoldsItAndAnOlderTreeWithoutItReadsItsDefault)
{
    BareProcessor processor;
    auto& set = processor.parameters;
    *set.throwaway = 7;
    const auto document = StateDocument::create(set);
    const auto* tree = document->getChildByName(ParameterSet::treeType);
    ASSERT_NE(tree, nullptr);
    const auto* saved = tree->getChildByAttribute("id", throwaway.id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getIntAttribute("value"), 7);

    BareProcessor other;
    *other.parameters.throwaway = 5;
    ASSERT_TRUE(StateDocument::apply(*document, other.parameters));
    EXPECT_EQ(other.parameters.throwaway->get(), 7);

    // Added after the first release: a tree saved without it played its default.
    auto withoutIt = std::make_unique<juce::XmlElement>(*document);
    auto* olderTree = withoutIt->getChildByName(ParameterSet::treeType);
    olderTree->removeChildElement(olderTree->getChildByAttribute("id", throwaway.id), true);
    ASSERT_TRUE(StateDocument::apply(*withoutIt, other.parameters));
    EXPECT_EQ(other.parameters.throwaway->get(), 3);
}

TEST(ParameterListFixture, TheRenderToolListsAndSetsIt)
{
    BareProcessor processor;
    BareRenderPlugin plugin(processor);
    EXPECT_TRUE(PluginSettings::parameterIds().contains(throwaway.id));

    const auto list = PluginSettings::listParameters(plugin);
    const auto row = list.fromFirstOccurrenceOf(juce::String("\n") + throwaway.id, false, false)
                         .upToFirstOccurrenceOf("\n", false, false);
    EXPECT_TRUE(row.contains("Throwaway")) << list;
    EXPECT_TRUE(row.contains("0 .. 9")) << list;

    juce::String error;
    ASSERT_TRUE(PluginSettings::applyParameters(plugin, {{throwaway.id, "6"}}, error)) << error;
    EXPECT_EQ(processor.parameters.throwaway->get(), 6);
    EXPECT_TRUE(PluginSettings::describeParameters(plugin).contains(juce::String(throwaway.id) + "=6"));
}

TEST(ParameterListFixture, TheTestHostFindsItInItsPlace)
{
    const auto& ids = testhost::pluginParameterIds();
    EXPECT_EQ(ids.indexOf(throwaway.id), throwaway.index);
}
} // namespace noteweft
