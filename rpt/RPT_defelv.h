//Auto Generated file Do Not Edit
