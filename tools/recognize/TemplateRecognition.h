// The template mode of the recognize command: the instances of a user-defined feature template,
// read from its feature file, on every body of a part file, each with its faces and its placement.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kivu::recognize {

struct TemplateInstance {
    std::vector<int> faces;       // indices of the feature faces in the body's face order, from 0
    std::vector<int> baseFaces;   // the same for the faces around them
    std::vector<int> faceTags;
    int seed = 0;
    // The frame the template's orientation clues give on the instance: origin and rotation (row by
    // row), when it has one.
    std::optional<std::array<double, 3>> origin;
    std::optional<std::array<double, 9>> rotation;
};

struct TemplateBody {
    int tag = 0;
    int faces = 0;
    std::vector<TemplateInstance> instances;
};

struct TemplateOutcome {
    int status = 0;        // 0 success; 1 a file that cannot be read
    std::string message;   // why, for a person
    std::string templateName;
    std::vector<TemplateBody> bodies;
};

// Reads the template and the part, and finds the template's instances on each body.
TemplateOutcome RecognizeTemplate(const std::string& templateFile, const std::string& partFile);
std::string TemplateOutcomeJson(const std::string& partName, const std::string& templateName,
                                const TemplateOutcome& outcome);
std::string TemplateOutcomeTable(const std::string& partName, const TemplateOutcome& outcome);

}  // namespace kivu::recognize
