"""Python bindings for Tarquell"""
