#pragma once
// The help texts of the module, kept here so the registrations stay short. help() shows them
// after the signature pybind11 writes.

namespace Tarquell::doc {

// The module's own text is part of its contract; the overview lives in the tarquell package.
inline constexpr const char* kModule = "Python bindings for Tarquell";

inline constexpr const char* kPlot = R"(A template with its attached data and its default font.

A Plot is made only by plot(path); it has no constructor. Methods that change it return the
very same object, so calls chain. Every render reads the current template and data afresh.)";

inline constexpr const char* kPlotFunction = R"(Load a template file into a new Plot.

Args:
    path: the template file; ".json" is appended unless the path already ends in it.

Returns:
    A new Plot holding the template, with no data and no font.

Raises:
    RuntimeError: the file cannot be opened, is not valid JSON, or its root is not an object.

Example:
    >>> plot = _tarquell.plot("examples/histogram_groups")   # reads histogram_groups.json)";

inline constexpr const char* kGetCompleteJson = R"(Complete a template with the default of every key and return it as JSON text.

Each legend, legend element, panel and layer is completed with its own defaults; an empty
array of legends, panels or layers comes back with one default element. The layer keys
depend on the layer type, so ask for a histogram layer to see the histogram keys.

Args:
    template_json: the template as JSON text.
    pretty: indent by four spaces per level (True) or write without white space (False).

Returns:
    The completed template as JSON text.

Raises:
    RuntimeError: the text is not valid JSON, or an array or object of the format has the wrong type.

Example:
    >>> print(_tarquell.get_complete_json('{"panels":[{"layers":[{"type":"histogram"}]}]}')))";

inline constexpr const char* kTemplateSchema = R"(The JSON Schema (draft 2020-12) of the template format, as JSON text.

Every key with its type, default, allowed values and a one-line description, built from the
engine's own default documents and parsers. Unknown keys are refused by the schema although
the engine ignores them.

Returns:
    The schema as JSON text.

Example:
    >>> schema = json.loads(_tarquell.template_schema()))";

inline constexpr const char* kSet = R"(Set the template value at a property path.

Args:
    property: a template path such as "figure.title.text" or "panels[0].xAxis.max"; missing
        objects on the way are created.
    value: a bool, int, float or str.

Returns:
    This Plot.

Raises:
    TypeError: value is not a bool, int, float or str.
    ValueError, RuntimeError: the path is malformed or runs through a value that is not an
        object or array.

Example:
    >>> plot.set("figure.title.text", "Results").set("panels[0].yAxis.min", 0))";

inline constexpr const char* kSetJsonRaw = R"(Set the template value at a property path to a JSON value given as text.

Args:
    property: a template path such as "panels[0].layers[0].mapping".
    json: the new value as JSON text (any JSON value: object, array, number, ...).

Returns:
    This Plot.

Raises:
    RuntimeError: the JSON text does not parse.
    ValueError, RuntimeError: the path is malformed or runs through a value that is not an
        object or array.

Example:
    >>> plot.set_json_raw("panels[0].xAxis.tickValues", "[0, 5, 10]"))";

inline constexpr const char* kSetDefaultFont = R"(Load a TrueType or OpenType font as the family "Default".

Rendering needs a default font. The template's own "fonts" entries are registered at each render.

Args:
    font_path: the font file.

Returns:
    This Plot.

Raises:
    RuntimeError: the file cannot be read or is not a usable font.

Example:
    >>> plot.set_default_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))";

inline constexpr const char* kWithData = R"(Attach a data column to one field of one dataset of the template.

A C-contiguous float64 NumPy array is held without a copy (changing it in place changes the
next render); other arrays and Python sequences of numbers or strings are copied once.
Whether the dataset and field exist is checked when rendering.

Args:
    dataset_field: "dataset.field", as declared in the template's datasets.
    data: a 1-D NumPy array of numbers, or a sequence of numbers or of strings.

Returns:
    This Plot.

Raises:
    TypeError: the data are not a 1-D sequence or array of numbers or strings.
    ValueError: a NumPy array is not 1-D, or dataset_field is not "dataset.field".

Example:
    >>> plot.with_data("flowers.length", np.array([5.1, 4.9, 4.7])))";

inline constexpr const char* kGetCommands = R"(Render the figure into draw commands.

Returns:
    A dict with "width", "height", "background" and "commands": the drawing operations in
    order, each a dict with its "type" and geometry, colours and texts.

Raises:
    RuntimeError: no default font is set, or the template or the data do not fit together
        (the message names the template path).
    ValueError: an enumeration text of the template is unknown.

Example:
    >>> commands = plot.get_commands()["commands"])";

inline constexpr const char* kWritePng = R"(Render the figure and write it as an 8-bit RGBA PNG file.

Args:
    output_path: the file to write.

Returns:
    None.

Raises:
    RuntimeError: no default font is set, the template or the data do not fit together, or
        the file cannot be written.
    ValueError: an enumeration text of the template is unknown.

Example:
    >>> plot.write_png("figure.png"))";

inline constexpr const char* kAliasSetJsonRaw = "Alias of set_json_raw.";
inline constexpr const char* kAliasSetDefaultFont = "Alias of set_default_font.";
inline constexpr const char* kAliasWithData = "Alias of with_data.";
inline constexpr const char* kAliasGetCommands = "Alias of get_commands.";
inline constexpr const char* kAliasWritePng = "Alias of write_png.";
inline constexpr const char* kAliasGetCompleteJson = "Alias of get_complete_json.";
inline constexpr const char* kAliasTemplateSchema = "Alias of template_schema.";

}  // namespace Tarquell::doc
