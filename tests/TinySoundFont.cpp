// SPDX-License-Identifier: GPL-3.0-or-later
#include "TinySoundFont.h"

#include <cmath>
#include <utility>
#include <vector>

namespace TinySoundFont
{
    void put16 (std::string& out, int value)
    {
        out += (char) (value & 0xff);
        out += (char) ((value >> 8) & 0xff);
    }

    void put32 (std::string& out, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out += (char) ((value >> (8 * i)) & 0xff);
    }

    std::string chunk (const std::string& id, const std::string& body)
    {
        std::string out = id;
        put32 (out, (std::uint32_t) body.size());
        return out + body + (body.size() % 2 != 0 ? std::string (1, '\0') : std::string());
    }

    const TinySample tinySamples[3] = {
        { "Sine A", 0, 6000, 1000, 6000, 69, -4, 0, 1 }, // its loop ends on its last frame
        { "Pair L", 6046, 8046, 6246, 7246, 67, 0, 2, 4 },
        { "Pair R", 8092, 10092, 8392, 9392, 67, 0, 1, 2 },
    };

    namespace
    {
        std::string name20 (const std::string& name) { return (name + std::string (20, '\0')).substr (0, 20); }

        // A generator and its amount; a range as its low and high bytes.
        using Generators = std::vector<std::pair<int, int>>;

        int range (int lo, int hi) { return lo | (hi << 8); }

        // A modulator in a zone's list, from its source to its destination, its amount the pair's second.
        int modulator (int source, int destination) { return (1 << 30) | (destination << 16) | source; }
        constexpr int velocitySource = 0x0502; // the velocity, negative, unipolar and concave

        double frameValue (std::uint32_t frame)
        {
            for (auto& s : tinySamples)
                if (frame >= s.start && frame < s.end)
                    return 0.5 * std::sin (2 * 3.14159265358979323846 * (frame - s.start) / period);

            return 0.0;
        }
    } // namespace

    int sample16 (std::uint32_t frame) { return (int) std::lround (frameValue (frame) * 32767); }
    int lowByte (std::uint32_t frame) { return (int) (frame * 37) & 0xff; }

    std::string tinyFont (bool with24Bits)
    {
        std::string smpl, sm24;

        for (std::uint32_t f = 0; f < numFrames; ++f)
        {
            put16 (smpl, sample16 (f));
            sm24 += (char) lowByte (f);
        }

        const std::vector<std::vector<Generators>> instruments = {
            { { { 34, -3986 }, { 38, 0 }, { 48, 60 }, { 8, 6000 }, { 9, 100 } },
              { { 43, range (0, 63) }, { 54, 1 }, { 56, 50 }, { 53, 0 } },
              { { 43, range (64, 127) }, { 51, 1 }, { 58, 57 }, { 54, 0 }, { 8, 13500 }, { 53, 0 } } },
            { { { 57, 2 },
                { 37, 120 },
                { 36, -1200 },
                { 56, 200 },
                { 8, 9000 },
                { 11, 1200 },
                { 28, 0 },
                { 29, 1000 },
                { modulator (velocitySource, 48), 0 },
                { modulator (0x0081, 8), 100 } },
              { { 44, range (1, 100) }, { 54, 3 }, { 17, -500 }, { 53, 1 } },
              { { 44, range (1, 100) }, { 54, 3 }, { 53, 2 } } },
            { { { 43, range (60, 62) },
                { 17, 300 },
                { 54, 1 },
                { 36, 0 },
                { 37, 480 },
                { 40, 100 },
                { modulator (velocitySource, 48), 240 },
                { 53, 2 } } },
        };
        const std::vector<std::vector<Generators>> presets = {
            { { { 52, 10 } }, { { 43, range (40, 80) }, { 41, 0 } } },
            { { { 44, range (50, 127) }, { 41, 1 } } },
            { { { modulator (velocitySource, 48), 240 }, { 41, 2 } } },
        };

        std::string phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
        const auto addZones =
            [] (const std::vector<Generators>& zones, std::string& bags, std::string& gens, std::string& mods)
        {
            for (auto& zone : zones)
            {
                put16 (bags, (int) gens.size() / 4);
                put16 (bags, (int) mods.size() / 10);

                for (auto& [oper, amount] : zone)
                {
                    if ((oper & (1 << 30)) != 0)
                    {
                        put16 (mods, oper & 0xffff);
                        put16 (mods, (oper >> 16) & 0x3f);
                        put16 (mods, amount);
                        put16 (mods, 0);
                        put16 (mods, 0);
                        continue;
                    }

                    put16 (gens, oper);
                    put16 (gens, amount);
                }
            }
        };

        for (size_t p = 0; p < presets.size(); ++p)
        {
            phdr += name20 (p == 0 ? "Tiny Sine" : p == 1 ? "Tiny Pair" : "Tiny Side");
            put16 (phdr, (int) p);
            put16 (phdr, 0);
            put16 (phdr, (int) pbag.size() / 4);
            phdr += std::string (12, '\0');
            addZones (presets[p], pbag, pgen, pmod);
        }

        phdr += name20 ("EOP");
        put16 (phdr, 0);
        put16 (phdr, 0);
        put16 (phdr, (int) pbag.size() / 4);
        phdr += std::string (12, '\0');

        for (size_t i = 0; i < instruments.size(); ++i)
        {
            inst += name20 ("Instrument " + std::to_string (i));
            put16 (inst, (int) ibag.size() / 4);
            addZones (instruments[i], ibag, igen, imod);
        }

        inst += name20 ("EOI");
        put16 (inst, (int) ibag.size() / 4);

        for (auto* bags : { &pbag, &ibag })
        {
            put16 (*bags, (int) (bags == &pbag ? pgen : igen).size() / 4);
            put16 (*bags, (int) (bags == &pbag ? pmod : imod).size() / 10);
        }

        for (auto* gens : { &pgen, &igen, &pmod, &imod })
            *gens += std::string (gens == &pmod || gens == &imod ? 10 : 4, '\0');

        for (auto& s : tinySamples)
        {
            shdr += name20 (s.name);
            put32 (shdr, s.start);
            put32 (shdr, s.end);
            put32 (shdr, s.startLoop);
            put32 (shdr, s.endLoop);
            put32 (shdr, frameRate);
            shdr += (char) s.pitch;
            shdr += (char) s.correction;
            put16 (shdr, s.link);
            put16 (shdr, s.type);
        }

        shdr += name20 ("EOS") + std::string (26, '\0');

        const auto info = chunk ("ifil", std::string ("\2\0\4\0", 4)) + chunk ("INAM", std::string ("Tiny\0", 5));
        const auto sdta = chunk ("smpl", smpl) + (with24Bits ? chunk ("sm24", sm24) : std::string());
        const auto pdta = chunk ("phdr", phdr) + chunk ("pbag", pbag) + chunk ("pmod", pmod) + chunk ("pgen", pgen)
                          + chunk ("inst", inst) + chunk ("ibag", ibag) + chunk ("imod", imod) + chunk ("igen", igen)
                          + chunk ("shdr", shdr);
        return chunk ("RIFF",
                      "sfbk" + chunk ("LIST", "INFO" + info) + chunk ("LIST", "sdta" + sdta)
                          + chunk ("LIST", "pdta" + pdta));
    }
} // namespace TinySoundFont
