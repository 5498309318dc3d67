import _tarquell


def test_module_doc():
    assert _tarquell.__doc__ == "Python bindings for Tarquell"
