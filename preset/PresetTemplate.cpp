// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetTemplate.h"

namespace sorvane
{
    // The fixed part of every preset: five knobs bound to the envelope and the effect chain, the group
    // settings with an empty line where the generated group goes, and the effects themselves.
    // Every space and line break here ends up in the written file.
    const char* const presetTemplateText =
        "<ui width=\"812\" height=\"375\" layoutMode=\"relative\" bgMode=\"top_left\">\n"
        "    <tab name=\"main\">\n"
        "      <labeled-knob x=\"0\" y=\"20\" width=\"90\" textSize=\"16\" textColor=\"AA000000\" trackForegroundColor=\"CC000000\" trackBackgroundColor=\"66999999\" label=\"Attack\" type=\"float\" minValue=\"0.0\" maxValue=\"4.0\" value=\"0\">\n"
        "        <binding type=\"amp\" level=\"instrument\" position=\"0\" parameter=\"ENV_ATTACK\"/>\n"
        "      </labeled-knob>\n"
        "      <labeled-knob x=\"100\" y=\"20\" width=\"90\" textSize=\"16\" textColor=\"AA000000\" trackForegroundColor=\"CC000000\" trackBackgroundColor=\"66999999\" label=\"Release\" type=\"float\" minValue=\"0.0\" maxValue=\"20.0\" value=\"0\">\n"
        "        <binding type=\"amp\" level=\"instrument\" position=\"0\" parameter=\"ENV_RELEASE\"/>\n"
        "      </labeled-knob>\n"
        "      <labeled-knob x=\"200\" y=\"20\" width=\"90\" textSize=\"16\" textColor=\"AA000000\" trackForegroundColor=\"CC000000\" trackBackgroundColor=\"66999999\" label=\"Chorus\" type=\"float\" minValue=\"0.0\" maxValue=\"1\" value=\"0\">\n"
        "        <binding type=\"effect\" level=\"instrument\" position=\"1\" parameter=\"FX_MIX\"/>\n"
        "      </labeled-knob>\n"
        "      <labeled-knob x=\"300\" y=\"20\" width=\"90\" textSize=\"16\" textColor=\"AA000000\" trackForegroundColor=\"CC000000\" trackBackgroundColor=\"66999999\" label=\"Cutoff\" type=\"float\" minValue=\"0\" maxValue=\"1\" value=\"1\">\n"
        "        <binding type=\"effect\" level=\"instrument\" position=\"0\" parameter=\"FX_FILTER_FREQUENCY\" translation=\"table\" translationTable=\"0,33;0.3,150;0.4,450;0.5,1100;0.7,4100;0.9,11000;1.0001,22000\"/>\n"
        "      </labeled-knob>\n"
        "      <labeled-knob x=\"400\" y=\"20\" width=\"90\" textSize=\"16\" textColor=\"AA000000\" trackForegroundColor=\"CC000000\" trackBackgroundColor=\"66999999\" label=\"Reverb\" type=\"percent\" minValue=\"0\" maxValue=\"100\" value=\"0\">\n"
        "        <binding type=\"effect\" level=\"instrument\" position=\"2\" parameter=\"FX_REVERB_WET_LEVEL\" translation=\"linear\" translationOutputMin=\"0\" translationOutputMax=\"1\"/>\n"
        "      </labeled-knob>\n"
        "    </tab>\n"
        "  </ui>\n"
        "  <groups attack=\"0.000\" decay=\"0.00\" sustain=\"1.0\" release=\"0.00\" volume=\"-3dB\">\n"
        "\n"
        "  </groups>\n"
        "  <effects>\n"
        "    <effect type=\"lowpass\" frequency=\"22000.0\"/>\n"
        "    <effect type=\"chorus\" mix=\"0.0\" modDepth=\"0.2\" modRate=\"0.2\"/>\n"
        "    <effect type=\"reverb\" wetLevel=\"0.5\"/>\n"
        "  </effects>\n"
        "  ";
} // namespace sorvane
