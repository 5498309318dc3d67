"""Files written in place (other hard links, another owner): a write that cannot complete leaves
the old file as it was."""
import os
import subprocess
import sys
import textwrap

import pytest

CHILD = textwrap.dedent("""
    import json, resource, sys
    import _tarquell
    template, font, target, limit = sys.argv[1:5]
    resource.setrlimit(resource.RLIMIT_FSIZE, (int(limit), resource.RLIM_INFINITY))
    try:
        _tarquell.plot(template).set_default_font(font).write_png(target)
        print("written")
    except RuntimeError as e:
        print(e)
""")


@pytest.mark.parametrize("old_size", [20000, 100])
def test_a_file_size_limit_leaves_the_old_file(tmp_path, font_path, old_size):
    template = tmp_path / "t.json"
    template.write_text('{"figure": {"width": 300, "height": 200, "title": {"text": "Size"}}}')
    target = tmp_path / "shared.png"
    old = bytes(range(256)) * (old_size // 256) + bytes(old_size % 256)
    target.write_bytes(old)
    os.link(target, tmp_path / "other-link.png")  # a new inode would split the links: written in place
    child = subprocess.run([sys.executable, "-c", CHILD, str(template), font_path, str(target), "1024"],
                           capture_output=True, text=True, timeout=120)
    assert child.returncode == 0, child.stderr
    assert child.stdout.strip() == f"CpuRenderer::writePng: failed to write '{target}'"
    assert target.read_bytes() == old
    # Within the limit the same call writes the whole image and nothing of the old file stays.
    child = subprocess.run([sys.executable, "-c", CHILD, str(template), font_path, str(target), str(1 << 30)],
                           capture_output=True, text=True, timeout=120)
    assert child.stdout.strip() == "written"
    png = target.read_bytes()
    assert png.startswith(b"\x89PNG") and png.endswith(b"IEND\xaeB`\x82")
    assert (tmp_path / "other-link.png").read_bytes() == png
