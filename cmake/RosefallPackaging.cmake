# How rosefall is installed beside its programs, and packaged by CPack.
