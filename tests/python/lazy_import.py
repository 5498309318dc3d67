"""Run with another interpreter: loads the extension module file argv[1] with lazy symbol binding
and prints the ImportError's message (if any), then the interpreter's version string.

Lazy binding lets the module's own init run its version check; with the default immediate
binding the loader already stops at a symbol of the other version's C API."""
import importlib.machinery
import importlib.util
import os
import sys

sys.setdlopenflags(os.RTLD_LAZY)
loader = importlib.machinery.ExtensionFileLoader("_tarquell", sys.argv[1])
spec = importlib.util.spec_from_file_location("_tarquell", sys.argv[1], loader=loader)
try:
    importlib.util.module_from_spec(spec)
except ImportError as e:
    print(e)
print(sys.version)
