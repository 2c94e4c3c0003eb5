#include "plugin/PluginProcessor.h"

#include "gui/PluginEditor.h"
#include "plugin/HostKind.h"
#include "plugin/Presets.h"
#include "plugin/StateDocument.h"

namespace noteweft
{

PluginProcessor::PluginProcessor()
    : PluginProcessor(juce::PluginHostType::getPluginLoadedAs() ==
                      juce::AudioProcessor::wrapperType_Standalone)
{
}

PluginProcessor::PluginProcessor(bool asStandalone)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), false)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), false)),
      parameterSet(*this), hostType(detectHostType()),
      engine(ArpeggiatorEngine::HostBehaviour{isCubase(hostType)}), standalone(asStandalone)
{
    midiWithKeys.ensureSize(ArpeggiatorEngine::midiBufferReserveBytes);
    algorithmListener.onChange = [this](juce::Value&) { engine.requestAlgorithmSelection(); };
    parameterSet.algorithm.getValue().addListener(&algorithmListener);
}

PluginProcessor::~PluginProcessor()
{
    parameterSet.algorithm.getValue().removeListener(&algorithmListener);
}

const juce::String PluginProcessor::getName() const
{
    return JucePlugin_Name;
}

void PluginProcessor::prepareToPlay(double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    ownTransport.prepare(newSampleRate);
    engine.prepare(newSampleRate, maximumExpectedSamplesPerBlock);
    midiWithKeys.ensureSize(ArpeggiatorEngine::midiBufferReserveBytes);
}

StandaloneControls PluginProcessor::standaloneControls() noexcept
{
    if (!standalone)
        return {};
    return {&ownTransport, &onScreenKeys, &blocksProcessed};
}

void PluginProcessor::releaseResources()
{
    engine.release();
}

template <typename Sample>
void PluginProcessor::processAnyBlock(juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi)
{
    if (!buffer.hasBeenCleared())
        buffer.clear();
    if (!standalone)
    {
        engine.processMidi(buffer.getNumSamples(), midi, getPlayHead(), parameterSet.engineSettings());
        return;
    }

    // The Standalone: its own transport is the play head (the wrapper's gives neither tempo
    // nor play), and the on-screen keys come first in the block, as if from a MIDI input. The
    // transport is read first: keys the editor sends again after a start or stop (which let
    // go of the keys held) then arrive with that change or after it.
    ownTransport.beginBlock();
    if (!onScreenKeys.isEmpty())
    {
        midiWithKeys.clear();
        onScreenKeys.addTo(midiWithKeys);
        midiWithKeys.addEvents(midi, 0, -1, 0);
        midi.swapWith(midiWithKeys);
    }
    engine.processMidi(buffer.getNumSamples(), midi, &ownTransport, parameterSet.engineSettings());
    ownTransport.endBlock(buffer.getNumSamples());
    blocksProcessed.store(blocksProcessed.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processAnyBlock(buffer, midi);
}

void PluginProcessor::processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processAnyBlock(buffer, midi);
}

double PluginProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool PluginProcessor::acceptsMidi() const
{
    return true;
}
bool PluginProcessor::producesMidi() const
{
    return true;
}
bool PluginProcessor::isMidiEffect() const
{
    return hostType == juce::PluginHostType::Reaper;
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor(*this);
}
bool PluginProcessor::hasEditor() const
{
    return true;
}

int PluginProcessor::getNumPrograms()
{
    return 1;
}
int PluginProcessor::getCurrentProgram()
{
    return 0;
}
void PluginProcessor::setCurrentProgram(int) {}
const juce::String PluginProcessor::getProgramName(int)
{
    return "Default";
}
void PluginProcessor::changeProgramName(int, const juce::String&) {}

void PluginProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    StateDocument::writeBlock(parameterSet, destination);
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // A restored algorithm takes effect at the next block, also when the host restores
    // the state before the change message reaches the listener.
    if (StateDocument::applyBlock(data, sizeInBytes, parameterSet))
    {
        engine.requestAlgorithmSelection();
        // A restored project's preset name marks changes made from here on.
        Presets::rememberSettings(parameterSet);
    }
}
} // namespace noteweft

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new noteweft::PluginProcessor();
}
