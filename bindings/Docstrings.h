/*
 * Holds the help texts the registrations attach to the module's functions and to the Plot class.
 * Each is an inline constexpr string, so every translation unit including the header shares one
 * definition. Most are raw literals delimited by R"( and )", so a text cannot hold a close
 * parenthesis followed by a double quote; examples ending in a call end with that call's
 * parenthesis just before the delimiter. The alias texts only point to the snake_case entry,
 * keeping each contract written once.
 */
#pragma once
// The help texts of the module, kept here so the registrations stay short. help() shows them
// after the signature pybind11 writes.

namespace Tarquell::doc {

// The module's own text is part of its contract; the overview lives in the tarquell package.
inline constexpr const char* kModule = "Python bindings for Tarquell";

// The class text promises that every changing method returns the same object and that each render
// reads template and data afresh; the binding code has to keep both true.
inline constexpr const char* kPlot = R"(A template with its attached data and its default font.

A Plot is made only by plot(path); it has no constructor. plot also takes a dict, and
plot_json a JSON text. Methods that change it return the very same object, so calls chain.
Every render reads the current template and data afresh.)";

// The 512-level nesting limit and the "<dict>" source name are promised to callers, so a change to
// the loader's depth limit or message naming makes this text wrong. The last example line closes
// both the call and the literal.
inline constexpr const char* kPlotFunction = R"(Load a template into a new Plot: from a file, or from a dict built in code.

Args:
    path: the template file, as str, bytes or os.PathLike; ".json" is appended unless the
        path already ends in it. Or a mapping (a dict) of the template itself: it is written
        as JSON and read back, exactly as its JSON file would be; messages name it "<dict>".
        Its values may be dicts (str keys), lists, tuples, str, bool, int, float, None and
        NumPy bool, integer and float scalars.

Returns:
    A new Plot holding the template, with no data and no font.

Raises:
    RuntimeError: the file cannot be opened, is not valid JSON, its root is not an object, or
        the template nests deeper than 512 levels.
    TypeError: path is neither a path nor a mapping, or the mapping holds a value JSON cannot
        represent (the message names its template path).
    ValueError: path contains a NUL character, or the mapping holds NaN or infinity.

Example:
    >>> plot = _tarquell.plot("examples/histogram_groups")   # reads histogram_groups.json
    >>> plot = _tarquell.plot({"figure": {"width": 400, "height": 300}}))";

// Promises the same 512-level limit as plot(); "<json>" stands where a file name would in
// messages.
inline constexpr const char* kPlotJson = R"(Load a template from JSON text into a new Plot.

Args:
    text: the template as JSON text; messages name it "<json>" where they would name a file.

Returns:
    A new Plot holding the template, with no data and no font.

Raises:
    RuntimeError: the text is not valid JSON, its root is not an object, or it nests deeper
        than 512 levels.

Example:
    >>> plot = _tarquell.plot_json('{"figure": {"width": 400, "height": 300}}'))";

inline constexpr const char* kAliasPlotJson = "Alias of plot_json.";

// A module-wide setting: only plots without their own default font use it, and the text promises
// it is neither pickled nor copied with a Plot.
inline constexpr const char* kSetFallbackFont = R"(Set the font every Plot without a default font of its own draws with.

import tarquell sets it to the DejaVu Sans the package ships; the module alone has none, so
a Plot without set_default_font cannot render until one is set. Plots with their own default
font are not affected, and a fallback is never pickled or copied with a Plot.

Args:
    path: a TrueType font file, as str, bytes or os.PathLike, read at the first render that
        needs it; or None to have no fallback.

Returns:
    None.

Raises:
    RuntimeError: path does not name a regular file.
    TypeError: path is neither a path nor None.

Example:
    >>> _tarquell.set_fallback_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))";

// Besides filling defaults, the promised completion gives an empty legend, panel or layer array
// one default element; layer keys follow the layer type, as the example's histogram shows.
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

// The schema is said to be built from the engine's own defaults and parsers, yet it is stricter
// than rendering: it refuses unknown keys that the engine only ignores.
inline constexpr const char* kTemplateSchema = R"(The JSON Schema (draft 2020-12) of the template format, as JSON text.

Every key with its type, default, allowed values and a one-line description, built from the
engine's own default documents and parsers. Unknown keys are refused by the schema although
the engine ignores them.

Returns:
    The schema as JSON text.

Example:
    >>> schema = json.loads(_tarquell.template_schema()))";

// Lists and dicts take the same JSON route as set_json_raw, which is why both texts name the same
// path errors.
inline constexpr const char* kSet = R"(Set the template value at a property path.

Args:
    property: a template path such as "figure.title.text" or "panels[0].xAxis.max"; missing
        objects on the way are created.
    value: a bool, int, float or str, or a NumPy bool, integer or float scalar (set as the
        Python value it holds); or a list, tuple or dict, set as set_json_raw sets its JSON.

Returns:
    This Plot.

Raises:
    TypeError: value is none of these, or a list or dict holds a value JSON cannot represent.
    ValueError, RuntimeError: the path is malformed or runs through a value that is not an
        object or array.

Example:
    >>> plot.set("figure.title.text", "Results").set("panels[0].yAxis.min", 0)
    >>> plot.set("panels[0].xAxis.tickValues", [0, 5, 10]))";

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
    font_path: the font file, as str, bytes or os.PathLike.

Returns:
    This Plot.

Raises:
    RuntimeError: the file cannot be read or is not a usable font.
    TypeError, ValueError: font_path is not a path, or contains a NUL character.

Example:
    >>> plot.set_default_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))";

// The no-copy promise covers only a C-contiguous float64 array, which the next render reads in
// place; other input is copied once, so later changes to it are not seen.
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

// Warnings come once per render, not once per Plot, so each repeated render reports them again.
inline constexpr const char* kGetCommands = R"(Render the figure into draw commands.

Mistakes that do not stop the render (unknown template keys, unused columns, ...) are
reported once per render as TarquellWarning.

Returns:
    A dict with "width", "height", "background" and "commands": the drawing operations in
    order, each a dict with its "type" and geometry, colours and texts.

Raises:
    ValueError: no default font is set, or an enumeration text of the template is unknown.
    RuntimeError: the template or the data do not fit together (the message names the
        template path).

Example:
    >>> commands = plot.get_commands()["commands"])";

// Scale bounds worked through: scaled text is capped at 4096 px, so a 20 px title allows 4096 / 20
// = 204.8, and the canvas must keep at least one pixel a side and at most 2**27 pixels.
inline constexpr const char* kWritePng = R"(Render the figure and write it as an 8-bit RGBA PNG.

An existing regular file is only ever replaced by a complete image. Mistakes that do not
stop the render are reported as TarquellWarning.

Args:
    output_path: a path (str, bytes or os.PathLike), or a binary file object, which gets one
        write() call with the whole image.
    scale: multiplies the canvas and everything on it (2 gives a HiDPI image). The scaled
        canvas must keep at least one pixel a side and at most 2**27 pixels, and the scaled
        text at most 4096 px: a 20 px title allows scales up to 204.8.
    antialias: draw rectangles, lines and markers with their exact area coverage instead of
        whole pixels; None (the default) follows the template's figure.antialias.

Returns:
    None.

Raises:
    ValueError: no default font is set, scale is out of range, or an enumeration text of the
        template is unknown.
    RuntimeError: the template or the data do not fit together, or the file cannot be written.
    TypeError: output_path is neither a path nor a binary file object.

Example:
    >>> plot.write_png("figure@2x.png", scale=2, antialias=True))";

// Same scale and antialias rules as write_png, whose bytes these are; only the file-writing errors
// are absent.
inline constexpr const char* kToPng = R"(Render the figure and return the PNG file's bytes (those write_png writes).

Args:
    scale: multiplies the canvas and everything on it (2 gives a HiDPI image). The scaled
        canvas must keep at least one pixel a side and at most 2**27 pixels, and the scaled
        text at most 4096 px: a 20 px title allows scales up to 204.8.
    antialias: draw rectangles, lines and markers with their exact area coverage; None (the
        default) follows the template's figure.antialias.

Returns:
    The PNG image as bytes.

Raises:
    ValueError: no default font is set, scale is out of range, or an enumeration text of the
        template is unknown.
    RuntimeError: the template or the data do not fit together.

Example:
    >>> open("figure.png", "wb").write(plot.to_png()))";

inline constexpr const char* kToSvg = R"(Render the figure as an SVG document: the same drawing as the PNG, as vector shapes.

Text is drawn from the fonts' glyph outlines, so the document needs no font to display.

Returns:
    The SVG document as text.

Raises:
    ValueError: no default font is set, or an enumeration text of the template is unknown.
    RuntimeError: the template or the data do not fit together.

Example:
    >>> svg = plot.to_svg())";

// The target decides the form: a text stream receives str, any other object with write() UTF-8
// bytes, and a path a file.
inline constexpr const char* kWriteSvg = R"(Render the figure and write it as an SVG document.

Args:
    output: a path (str or os.PathLike), or a file object: a text stream gets the document
        as text, any other object with write() as UTF-8 bytes.

Returns:
    None.

Raises:
    ValueError: no default font is set, or an enumeration text of the template is unknown.
    RuntimeError: the template or the data do not fit together, or the file cannot be written.
    TypeError: output is neither a path nor an object with write().

Example:
    >>> plot.write_svg("figure.svg"))";

// Returning None instead of raising lets a notebook skip the image while no font is set.
inline constexpr const char* kReprPng = R"(The PNG bytes Jupyter shows inline, or None while no default font is set.)";

// Worked example: a 400 by 300 figure gives an 800 by 600 PNG whose metadata says 400 by 300, so
// it shows at normal size and stays sharp.
inline constexpr const char* kReprMimebundle = R"(What Jupyter shows inline: (data, metadata).

The PNG has twice the figure's pixels, anti-aliased, and its metadata gives the figure's own
width and height, so the notebook shows it at the normal size and sharp on HiDPI screens.
After set_notebook_hidpi(False) the data hold the _repr_png_ bytes and no metadata.
None while no default font is set.)";

inline constexpr const char* kSetNotebookHidpi = R"(Choose what notebooks show for a Plot.

Args:
    enabled: True (the default) shows a 2x anti-aliased image at the figure's size; False
        shows the plain image of _repr_png_.

Example:
    >>> _tarquell.set_notebook_hidpi(False))";

// Promises all or nothing: if any schema field fails, no column of the frame is attached.
inline constexpr const char* kWithDataset = R"(Attach every field a dataset of the template declares, from the columns of a frame.

Each field of the dataset's schema is taken from the frame's column of the same name, as
with_data would take it; nothing is attached when one of them fails.

Args:
    name: the dataset's name in the template.
    frame: a pandas or polars DataFrame, a pyarrow Table or RecordBatch, or a mapping of
        names to columns.

Returns:
    This Plot.

Raises:
    KeyError: the template declares no such dataset, or a field of its schema has no column
        in the frame.
    TypeError: a column holds missing values, dates, or no numbers or strings.

Example:
    >>> plot.with_dataset("flowers", pandas.read_csv("flowers.csv")))";

// One-line texts for the second names; each names the function whose full text applies, so only
// that text needs updating.
inline constexpr const char* kAliasSetJsonRaw = "Alias of set_json_raw.";
inline constexpr const char* kAliasSetDefaultFont = "Alias of set_default_font.";
inline constexpr const char* kAliasWithData = "Alias of with_data.";
inline constexpr const char* kAliasSetNotebookHidpi = "Alias of set_notebook_hidpi.";
inline constexpr const char* kAliasGetCommands = "Alias of get_commands.";
inline constexpr const char* kAliasWritePng = "Alias of write_png.";
inline constexpr const char* kAliasToPng = "Alias of to_png.";
inline constexpr const char* kAliasToSvg = "Alias of to_svg.";
inline constexpr const char* kAliasWriteSvg = "Alias of write_svg.";
inline constexpr const char* kAliasWithDataset = "Alias of with_dataset.";
inline constexpr const char* kAliasGetCompleteJson = "Alias of get_complete_json.";
inline constexpr const char* kAliasTemplateSchema = "Alias of template_schema.";
// Zone names are looked up only inside the chosen folder; None restores the system folder.
inline constexpr const char* kSetTimeZoneFolder = R"(Set the folder of the time zone database that time axes read zone names from.

None goes back to the system's /usr/share/zoneinfo. Zone names are looked up inside this folder
only. `import tarquell` points it at the tzdata package's files where the system has no
/usr/share/zoneinfo.

Example:
    >>> import _tarquell
    >>> _tarquell.set_time_zone_folder("/usr/share/zoneinfo")
    >>> _tarquell.set_time_zone_folder(None))";
inline constexpr const char* kAliasSetTimeZoneFolder = "Alias of set_time_zone_folder.";

}  // namespace Tarquell::doc
