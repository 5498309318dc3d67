"""A Plot shown by a real Jupyter kernel (ipykernel, driven headless by nbclient)."""
import base64
import json

import nbformat
from nbclient import NotebookClient

import _tarquell
import tarquell

TEMPLATE = {"figure": {"width": 300, "height": 200, "title": {"text": "inline"}}}


def test_a_plot_as_the_cell_result_shows_as_an_image(tmp_path, font_path):
    template = tmp_path / "inline.json"
    template.write_text(json.dumps(TEMPLATE))
    notebook = nbformat.v4.new_notebook(cells=[
        nbformat.v4.new_code_cell(f"import _tarquell\n_tarquell.plot({str(template)!r}).set_default_font({font_path!r})"),
        # Without a font there is no image: the notebook falls back to the text form.
        nbformat.v4.new_code_cell(f"_tarquell.plot({str(template)!r})"),
        # The package makes its bundled font the fallback: the first plot needs no font path.
        nbformat.v4.new_code_cell(f"import tarquell\ntarquell.plot({str(template)!r})"),
        # The module setting turns the sharp image off: the plain PNG, no size metadata.
        nbformat.v4.new_code_cell(f"_tarquell.set_notebook_hidpi(False)\n"
                                  f"_tarquell.plot({str(template)!r}).set_default_font({font_path!r})"),
    ])
    NotebookClient(notebook, timeout=180, kernel_name="python3",
                   resources={"metadata": {"path": str(tmp_path)}}).execute()

    with_font, without_font, bundled, plain = (cell.outputs for cell in notebook.cells)
    assert [o.output_type for o in with_font] == ["execute_result"]
    # Twice the pixels, smoothed, shown at the figure's own size.
    assert base64.b64decode(with_font[0].data["image/png"]) == _tarquell.plot(template).set_default_font(
        font_path).to_png(scale=2, antialias=True)
    assert with_font[0].metadata == {"image/png": {"width": 300, "height": 200}}
    assert [o.output_type for o in without_font] == ["execute_result"]
    assert "image/png" not in without_font[0].data
    assert without_font[0].data["text/plain"].startswith("<_tarquell.Plot at 0x")
    assert base64.b64decode(bundled[0].data["image/png"]) == _tarquell.plot(template).set_default_font(
        tarquell.bundled_font_dir() / "DejaVuSans.ttf").to_png(scale=2, antialias=True)
    assert bundled[0].metadata == {"image/png": {"width": 300, "height": 200}}
    assert base64.b64decode(plain[0].data["image/png"]) == _tarquell.plot(template).set_default_font(
        font_path).to_png()
    assert "image/png" not in plain[0].metadata
