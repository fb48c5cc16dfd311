"""The real window under a private X server: driven, read back and soaked."""
