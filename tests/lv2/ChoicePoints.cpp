// Reads an LV2 bundle as hosts do, with Debian's lilv, and prints every scale point of the
// plug-in's writable parameters, one a line:
//
//   <parameter URI> TAB <lv2:minimum> TAB <lv2:maximum> TAB <point's label> TAB <point's value>
//
// Usage: lv2-choice-points BUNDLE PLUGIN_URI. A program of its own: JUCE's LV2 hosting carries
// a lilv of its own, which must not meet this one in one process.

#include <lilv/lilv.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr const char* patchWritable = "http://lv2plug.in/ns/ext/patch#writable";
constexpr const char* lv2Minimum = "http://lv2plug.in/ns/lv2core#minimum";
constexpr const char* lv2Maximum = "http://lv2plug.in/ns/lv2core#maximum";
constexpr const char* lv2ScalePoint = "http://lv2plug.in/ns/lv2core#scalePoint";
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";

/** A node's number, or nothing for a node that is not one. */
bool readNumber(const LilvNode* node, float& number)
{
    if (node == nullptr || !(lilv_node_is_float(node) || lilv_node_is_int(node)))
        return false;
    number = lilv_node_as_float(node);
    return true;
}
} // namespace

int main(int count, char** arguments)
{
    if (count != 3)
    {
        std::fprintf(stderr, "usage: lv2-choice-points BUNDLE PLUGIN_URI\n");
        return 2;
    }

    LilvWorld* world = lilv_world_new();
    std::string bundlePath = arguments[1];
    if (bundlePath.empty() || bundlePath.back() != '/')
        bundlePath += '/';
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, bundlePath.c_str());
    lilv_world_load_bundle(world, bundle);

    LilvNode* pluginUri = lilv_new_uri(world, arguments[2]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), pluginUri);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "lv2-choice-points: %s has no plug-in %s\n", arguments[1], arguments[2]);
        return 1;
    }
    // Loads the plug-in's data files (its dsp.ttl) into the world.
    lilv_plugin_get_num_ports(plugin);

    LilvNode* writable = lilv_new_uri(world, patchWritable);
    LilvNode* minimum = lilv_new_uri(world, lv2Minimum);
    LilvNode* maximum = lilv_new_uri(world, lv2Maximum);
    LilvNode* scalePoint = lilv_new_uri(world, lv2ScalePoint);
    LilvNode* label = lilv_new_uri(world, rdfsLabel);
    LilvNode* value = lilv_new_uri(world, rdfValue);

    int faults = 0;
    LilvNodes* parameters = lilv_world_find_nodes(world, pluginUri, writable, nullptr);
    LILV_FOREACH(nodes, p, parameters)
    {
        const LilvNode* parameter = lilv_nodes_get(parameters, p);
        LilvNodes* points = lilv_world_find_nodes(world, parameter, scalePoint, nullptr);
        LilvNode* low = lilv_world_get(world, parameter, minimum, nullptr);
        LilvNode* high = lilv_world_get(world, parameter, maximum, nullptr);
        float lowest = 0.0f;
        float highest = 0.0f;
        const bool ranged = readNumber(low, lowest) && readNumber(high, highest);
        LILV_FOREACH(nodes, s, points)
        {
            const LilvNode* point = lilv_nodes_get(points, s);
            LilvNode* pointLabel = lilv_world_get(world, point, label, nullptr);
            LilvNode* pointValue = lilv_world_get(world, point, value, nullptr);
            float number = 0.0f;
            if (!ranged || pointLabel == nullptr || !readNumber(pointValue, number))
            {
                std::fprintf(stderr,
                             "lv2-choice-points: %s has a scale point without a label, a value or a range\n",
                             lilv_node_as_uri(parameter));
                ++faults;
            }
            else
                std::printf("%s\t%.9g\t%.9g\t%s\t%.9g\n", lilv_node_as_uri(parameter), double(lowest),
                            double(highest), lilv_node_as_string(pointLabel), double(number));
            lilv_node_free(pointLabel);
            lilv_node_free(pointValue);
        }
        lilv_node_free(low);
        lilv_node_free(high);
        lilv_nodes_free(points);
    }
    lilv_nodes_free(parameters);

    for (auto* node : {writable, minimum, maximum, scalePoint, label, value, pluginUri, bundle})
        lilv_node_free(node);
    lilv_world_free(world);
    return faults == 0 ? 0 : 1;
}
