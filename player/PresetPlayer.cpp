// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetPlayer.h"

#include "SincKernel.h"

#include <cmath>
#include <map>

namespace sorvane
{
    namespace
    {
        constexpr int silencingSamples = 64; ///< a voice stopped "at once" fades over these, not to click

        std::uint64_t makeMask (const juce::StringArray& tags, std::map<juce::String, int>& bits)
        {
            std::uint64_t mask = 0;

            for (auto& tag : tags)
            {
                const auto found = bits.find (tag);
                const auto bit = found != bits.end() ? found->second : (int) bits.size();

                if (found == bits.end() && bit < 64)
                    bits[tag] = bit;

                if (bit < 64)
                    mask |= (std::uint64_t) 1 << bit;
            }

            return mask;
        }
    } // namespace

    PresetPlayer::PresetPlayer (const PresetReading& reading, SampleStore& sampleStore, double rate)
        : store (sampleStore), outputRate (rate)
    {
        // The kernel's tables are made here rather than on the audio thread's first block.
        SincKernel::get();

        std::map<juce::String, int> tagBits;
        std::map<double, int> rates;
        const auto pi = juce::MathConstants<double>::pi;

        for (auto& source : reading.zones)
        {
            if (source.group < (int) reading.groups.size() && ! reading.groups[(size_t) source.group].enabled)
                continue;

            // The sample's head is long enough for its highest note, at the sample's rate.
            const auto highest = juce::jmax ((source.loNote - source.rootNote) * source.pitchKeyTrack,
                                             (source.hiNote - source.rootNote) * source.pitchKeyTrack);
            const auto pitchUp = std::pow (2.0, (highest + source.tuning) / 12.0);
            Zone zone;
            zone.sample = store.add (source.file, pitchUp);
            const auto& sample = store.get (zone.sample);

            if (sample.isPlayable() && sample.sampleRate > outputRate)
                store.add (source.file, pitchUp * sample.sampleRate / outputRate);

            if (! sample.isPlayable())
            {
                problems.add (source.path + ": " + sample.problem);
                continue;
            }

            ++rates[sample.sampleRate];
            zone.group = source.group;
            zone.loNote = source.loNote;
            zone.hiNote = source.hiNote;
            zone.loVel = source.loVel;
            zone.hiVel = source.hiVel;
            zone.rootNote = source.rootNote;
            zone.tuning = source.tuning;
            zone.keyTrack = source.pitchKeyTrack;
            zone.ampVelTrack = source.ampVelTrack;
            zone.rateRatio = sample.sampleRate / outputRate;

            // No pan law is published for Decent Sampler: equal power, a mono sample 3 dB down
            // in the middle, a stereo one balanced at full level there.
            const auto angle = (source.pan + 100.0) / 200.0 * pi / 2.0;
            const auto lift = sample.numChannels > 1 ? std::sqrt (2.0) : 1.0;
            zone.gainLeft = source.gain * juce::jmin (1.0, lift * std::cos (angle));
            zone.gainRight = source.gain * juce::jmin (1.0, lift * std::sin (angle));

            zone.end = juce::jmin (source.end.value_or (sample.numFrames - 1), sample.numFrames - 1);
            zone.begin = juce::jmin (source.start.value_or (0), zone.end);

            const auto loopStart = source.loopStart.has_value()  ? source.loopStart
                                   : sample.fileLoop.has_value() ? std::optional<juce::int64> (sample.fileLoop->first)
                                                                 : std::nullopt;
            const auto loopEnd = source.loopEnd.has_value()    ? source.loopEnd
                                 : sample.fileLoop.has_value() ? std::optional<juce::int64> (sample.fileLoop->second)
                                                               : std::nullopt;
            zone.loopStart = juce::jlimit (zone.begin, zone.end, loopStart.value_or (zone.begin));
            zone.loopEnd = juce::jlimit (zone.begin, zone.end, loopEnd.value_or (zone.end));
            zone.loops = source.loopEnabled.value_or (loopStart.has_value() || loopEnd.has_value())
                         && zone.loopEnd > zone.loopStart;

            // The crossfade takes audio before the loop's start, so it is no longer than that
            // audio, nor than the loop.
            zone.crossfade = juce::jlimit (
                (juce::int64) 0, juce::jmin (zone.loopStart, zone.loopEnd - zone.loopStart + 1), source.loopCrossfade);
            zone.linearCrossfade = source.linearCrossfade;

            zone.envelope = source.envelope.enabled;
            zone.attack = source.envelope.attack * outputRate;
            zone.decay = source.envelope.decay * outputRate;
            zone.sustain = source.envelope.sustain;
            zone.release = source.envelope.release * outputRate;

            zone.seqMode = source.seqMode;
            zone.seqPosition = source.getSeqPosition();
            zone.seqLength = source.seqLength;
            zone.tags = makeMask (source.tags, tagBits);
            zone.silencedBy = makeMask (source.silencedByTags, tagBits);
            zone.fastSilencing = source.fastSilencing;
            zone.releaseTrigger = source.releaseTrigger;
            zone.releaseDecayDbPerSample = source.releaseTriggerDecayDb / outputRate;

            // Decent Sampler makes a group's effects anew for each note, so they are the voice's
            // own; the instrument's filter the sum of the voices, which for a filter that stands
            // still is the same as filtering each voice after its group's.
            std::vector<LowPassEffect> lowPasses;

            if (source.group < (int) reading.groups.size())
                lowPasses = reading.groups[(size_t) source.group].lowPasses;

            lowPasses.insert (lowPasses.end(), reading.instrumentLowPasses.begin(), reading.instrumentLowPasses.end());

            if ((int) lowPasses.size() > maxLowPasses)
                problems.add (source.path + ": more than " + juce::String (maxLowPasses)
                              + " low-pass effects, so the last are not played");

            for (auto& lowPass : lowPasses)
                if (zone.numLowPasses < maxLowPasses)
                    zone.lowPasses[(size_t) zone.numLowPasses++] = LowPassCoefficients::make (lowPass, outputRate);

            zones.push_back (zone);
        }

        auto numGroups = (int) reading.groups.size();

        for (auto& zone : zones)
            numGroups = juce::jmax (numGroups, zone.group + 1);

        // A group's round robins are as many as its highest position, where it does not say.
        groupLengths.assign ((size_t) numGroups, 0);

        for (auto& zone : zones)
            groupLengths[(size_t) zone.group] = juce::jmax (groupLengths[(size_t) zone.group], zone.seqPosition);

        groupCounters.assign ((size_t) numGroups, 0);
        groupPositions.assign ((size_t) numGroups, -1);
        groupLastPositions.assign ((size_t) numGroups, 0);
        zonesToStart.assign (zones.size(), 0);

        for (auto& [rateOfZones, count] : rates)
            if (zonesRate == 0 || count > rates[zonesRate])
                zonesRate = rateOfZones;
    }

    int PresetPlayer::getNumActiveVoices() const noexcept
    {
        int count = 0;

        for (auto& voice : voices)
            count += voice.stage != Stage::off ? 1 : 0;

        return count;
    }

    void PresetPlayer::setSustainPedal (bool down) noexcept
    {
        const juce::uint8 bytes[] = { 0xb0, 64, (juce::uint8) (down ? 127 : 0) };
        handle (juce::MidiMessageMetadata (bytes, 3, 0));
    }

    void PresetPlayer::renderBlock (juce::AudioBuffer<float>& output,
                                    int startSample,
                                    int numSamples,
                                    const juce::MidiBuffer& midi) noexcept
    {
        auto* left = output.getWritePointer (0, startSample);
        auto* right = output.getWritePointer (juce::jmin (1, output.getNumChannels() - 1), startSample);
        int done = 0;

        const auto renderUpTo = [&] (int end)
        {
            if (end <= done)
                return;

            for (auto& voice : voices)
                if (voice.stage != Stage::off)
                    renderVoice (voice, left + done, right + done, end - done);

            now += end - done;
            done = end;
        };

        for (const auto event : midi)
        {
            const auto at = event.samplePosition - startSample;

            if (at >= numSamples)
                break;

            renderUpTo (juce::jmax (0, at));
            handle (event);
        }

        renderUpTo (numSamples);
    }

    void PresetPlayer::handle (const juce::MidiMessageMetadata& event) noexcept
    {
        if (event.numBytes < 3)
            return;

        const auto status = event.data[0] & 0xf0;
        const auto first = event.data[1] & 0x7f, second = event.data[2] & 0x7f;

        if (status == 0x90 && second > 0)
            return noteOn (first, second);

        if (status == 0x80 || status == 0x90)
            return noteOff (first);

        if (status != 0xb0)
            return;

        if (first == 64)
        {
            pedalDown = second >= 64;

            if (! pedalDown)
                for (int note = 0; note < 128; ++note)
                    if (std::exchange (sustainedByPedal[(size_t) note], false) && ! keyDown[(size_t) note])
                        for (auto& voice : voices)
                            if (voice.stage != Stage::off && voice.note == note && voice.held)
                                releaseVoice (voice);
        }
        else if (first == 123 || first == 120)
        {
            for (auto& voice : voices)
                if (voice.stage != Stage::off)
                    first == 120 ? endVoice (voice) : releaseVoice (voice);

            keyDown.fill (false);
            sustainedByPedal.fill (false);
        }
    }

    void PresetPlayer::noteOn (int note, int velocity) noexcept
    {
        keyDown[(size_t) note] = true;
        noteVelocity[(size_t) note] = velocity;
        noteStartedAt[(size_t) note] = now;
        startZones (note, velocity, false, 0);
    }

    void PresetPlayer::noteOff (int note) noexcept
    {
        if (! keyDown[(size_t) note])
            return;

        keyDown[(size_t) note] = false;

        // The note's release samples sound as its key goes up, the pedal or not.
        startZones (note, noteVelocity[(size_t) note], true, (double) (now - noteStartedAt[(size_t) note]));

        if (pedalDown)
        {
            sustainedByPedal[(size_t) note] = true;
            return;
        }

        for (auto& voice : voices)
            if (voice.stage != Stage::off && voice.note == note && voice.held)
                releaseVoice (voice);
    }

    void PresetPlayer::releaseVoice (Voice& voice) noexcept
    {
        voice.held = false;

        if (voice.stage == Stage::release || voice.stage == Stage::silencing)
            return;

        if (! voice.zone->envelope || voice.zone->release < 1.0)
            return endVoice (voice);

        voice.stage = Stage::release;
        voice.step = voice.level / voice.zone->release;
    }

    void PresetPlayer::endVoice (Voice& voice) noexcept
    {
        if (voice.stage == Stage::off)
            return;

        voice.stage = Stage::off;
        store.release (voice.zone->sample);
    }

    int PresetPlayer::choosePosition (const Zone& zone) noexcept
    {
        auto& position = groupPositions[(size_t) zone.group];

        if (position >= 0)
            return position;

        const auto length = juce::jmax (1, zone.seqLength > 0 ? zone.seqLength : groupLengths[(size_t) zone.group]);
        auto& last = groupLastPositions[(size_t) zone.group];

        switch (zone.seqMode)
        {
            case SequenceMode::roundRobin:
                position = groupCounters[(size_t) zone.group]++ % length + 1;
                break;
            case SequenceMode::random:
                // Never the same twice in a row, where there are more than two to choose from.
                do
                    position = random.nextInt (length) + 1;
                while (length > 2 && position == last);

                break;
            case SequenceMode::trueRandom:
                position = random.nextInt (length) + 1;
                break;
            case SequenceMode::always:
                position = zone.seqPosition;
                break;
        }

        last = position;
        return position;
    }

    void PresetPlayer::startZones (int note, int velocity, bool releaseTriggers, double heldSamples) noexcept
    {
        std::fill (groupPositions.begin(), groupPositions.end(), -1);
        size_t numToStart = 0;
        std::uint64_t triggeredTags = 0;

        for (size_t i = 0; i < zones.size(); ++i)
        {
            const auto& zone = zones[i];

            if (zone.releaseTrigger != releaseTriggers || note < zone.loNote || note > zone.hiNote
                || velocity < zone.loVel || velocity > zone.hiVel)
                continue;

            if (zone.seqMode != SequenceMode::always && choosePosition (zone) != zone.seqPosition)
                continue;

            zonesToStart[numToStart++] = (int) i;
            triggeredTags |= zone.tags;
        }

        // The voices a new one's tags silence stop before it starts.
        if (triggeredTags != 0)
        {
            for (auto& voice : voices)
            {
                if (voice.stage == Stage::off || (voice.zone->silencedBy & triggeredTags) == 0)
                    continue;

                if (voice.zone->fastSilencing)
                {
                    voice.stage = Stage::silencing;
                    voice.step = voice.level / silencingSamples;
                    voice.held = false;
                }
                else
                {
                    releaseVoice (voice);
                }
            }
        }

        for (size_t i = 0; i < numToStart; ++i)
        {
            const auto& zone = zones[(size_t) zonesToStart[i]];
            startVoice (zone, note, velocity, releaseTriggers ? -zone.releaseDecayDbPerSample * heldSamples : 0.0);
        }
    }

    void PresetPlayer::startVoice (const Zone& zone, int note, int velocity, double extraGainDb) noexcept
    {
        // A free voice, or else the one that started first.
        Voice* chosen = &voices[0];

        for (auto& voice : voices)
        {
            if (voice.stage == Stage::off)
            {
                chosen = &voice;
                break;
            }

            if (voice.startedAt < chosen->startedAt)
                chosen = &voice;
        }

        auto& voice = *chosen;
        endVoice (voice);
        voice.zone = &zone;
        voice.note = note;
        voice.held = ! zone.releaseTrigger;
        voice.position = zone.begin;
        voice.frac = 0;
        voice.startedAt = now;
        voice.increment =
            std::pow (2.0, ((note - zone.rootNote) * zone.keyTrack + zone.tuning) / 12.0) * zone.rateRatio;
        voice.widening = SincKernel::wideningFor (voice.increment);
        voice.lowPassStates = {};
        voice.gain =
            (1.0 - zone.ampVelTrack + zone.ampVelTrack * velocity / 127.0) * std::pow (10.0, extraGainDb / 20.0);

        if (! zone.envelope)
        {
            voice.stage = Stage::sustain;
            voice.level = 1.0;
        }
        else if (zone.attack >= 1.0)
        {
            voice.stage = Stage::attack;
            voice.level = 0.0;
            voice.step = 1.0 / zone.attack;
        }
        else
        {
            voice.level = 1.0;
            voice.stage = zone.decay >= 1.0 ? Stage::decay : Stage::sustain;
            voice.step = (1.0 - zone.sustain) / juce::jmax (1.0, zone.decay);

            if (voice.stage == Stage::sustain)
                voice.level = zone.sustain;
        }

        store.request (zone.sample);
    }

    bool PresetPlayer::advanceEnvelope (Voice& voice) noexcept
    {
        const auto& zone = *voice.zone;

        switch (voice.stage)
        {
            case Stage::attack:
                voice.level += voice.step;

                if (voice.level >= 1.0)
                {
                    voice.level = 1.0;
                    voice.stage = zone.decay >= 1.0 ? Stage::decay : Stage::sustain;
                    voice.step = (1.0 - zone.sustain) / juce::jmax (1.0, zone.decay);

                    if (voice.stage == Stage::sustain)
                        voice.level = zone.sustain;
                }

                break;
            case Stage::decay:
                voice.level -= voice.step;

                if (voice.level <= zone.sustain)
                {
                    voice.level = zone.sustain;
                    voice.stage = Stage::sustain;
                }

                break;
            case Stage::release:
            case Stage::silencing:
                voice.level -= voice.step;

                if (voice.level <= 0.0)
                {
                    endVoice (voice);
                    return false;
                }

                break;
            case Stage::sustain:
                break;
            case Stage::off:
                return false;
        }

        return true;
    }

    float PresetPlayer::readFrame (const Zone& zone,
                                   const SampleFrames& frames,
                                   int channel,
                                   juce::int64 frame) const noexcept
    {
        if (frame < zone.begin)
            return 0.0f;

        if (zone.loops)
        {
            const auto length = zone.loopEnd - zone.loopStart + 1;

            if (frame > zone.loopEnd)
                frame = zone.loopStart + (frame - zone.loopStart) % length;

            // The loop's last frames fade into those before its start, which follow on from its end.
            const auto fadeStart = zone.loopEnd - zone.crossfade + 1;

            if (zone.crossfade > 0 && frame >= fadeStart)
            {
                const auto t = (double) (frame - fadeStart + 1) / (double) (zone.crossfade + 1);
                const auto out = zone.linearCrossfade ? 1.0 - t : std::cos (t * juce::MathConstants<double>::halfPi);
                const auto in = zone.linearCrossfade ? t : std::sin (t * juce::MathConstants<double>::halfPi);
                const auto before = frame - length;
                return (float) (out * frames.get (channel, frame) + in * frames.get (channel, before));
            }
        }
        else if (frame > zone.end)
        {
            return 0.0f;
        }

        return frames.get (channel, frame);
    }

    void PresetPlayer::renderVoice (Voice& voice, float* left, float* right, int numSamples) noexcept
    {
        const auto& zone = *voice.zone;
        const auto& sample = store.get (zone.sample);
        const auto frames = sample.getFrames();
        const auto stereo = sample.numChannels > 1;
        const auto& kernel = SincKernel::get();

        // The frames that read as they are: past the start, before any crossfade or the end, and
        // already in memory.
        const auto plainEnd =
            juce::jmin (frames.numFrames, zone.loops ? zone.loopEnd - zone.crossfade + 1 : zone.end + 1);
        const auto gainLeft = (float) (voice.gain * zone.gainLeft), gainRight = (float) (voice.gain * zone.gainRight);
        float taps[SincKernel::maxStretchedTaps];
        const auto widened = voice.widening > 0;
        const auto numTaps = widened ? kernel.getNumTaps (voice.widening) : SincKernel::numTaps;
        const auto offset = widened ? kernel.getFirstOffset (voice.widening) : -SincKernel::tapsBefore;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto level = (float) voice.level;

            if (! advanceEnvelope (voice))
                return;

            if (widened)
                kernel.makeWidenedTaps (voice.widening, (float) voice.frac, taps);
            else
                kernel.makeTaps ((float) voice.frac, taps);

            const auto first = voice.position + offset;
            float l = 0.0f, r = 0.0f;

            const auto* a =
                first >= zone.begin && first + numTaps <= plainEnd ? frames.span (0, first, numTaps) : nullptr;

            if (a != nullptr)
            {
                const auto* b = frames.span (1, first, numTaps);

                for (int k = 0; k < numTaps; ++k)
                    l += taps[k] * a[k];

                if (stereo)
                    for (int k = 0; k < numTaps; ++k)
                        r += taps[k] * b[k];
            }
            else
            {
                for (int k = 0; k < numTaps; ++k)
                    l += taps[k] * readFrame (zone, frames, 0, first + k);

                if (stereo)
                    for (int k = 0; k < numTaps; ++k)
                        r += taps[k] * readFrame (zone, frames, 1, first + k);
            }

            // The low-pass effects hear the voice as its envelope shapes it, before it is panned.
            l *= level;
            r *= level;

            for (int s = 0; s < zone.numLowPasses; ++s)
            {
                auto& states = voice.lowPassStates[(size_t) s];
                const auto& coefficients = zone.lowPasses[(size_t) s];
                l = states[0].process (coefficients, l);

                if (stereo)
                    r = states[1].process (coefficients, r);
            }

            if (! stereo)
                r = l;

            left[i] += l * gainLeft;
            right[i] += r * gainRight;

            voice.frac += voice.increment;
            const auto whole = (juce::int64) voice.frac;
            voice.position += whole;
            voice.frac -= (double) whole;

            if (zone.loops)
            {
                if (voice.position > zone.loopEnd)
                    voice.position =
                        zone.loopStart + (voice.position - zone.loopStart) % (zone.loopEnd - zone.loopStart + 1);
            }
            else if (voice.position > zone.end)
            {
                endVoice (voice);
                return;
            }
        }
    }
} // namespace sorvane
