# The layers of the code, lowest first; the folders of one layer are listed
# in one entry, separated by blanks. A folder includes only headers of its own
# layer or of a layer below, and an engine module links only with the modules
# of its own layer and of the layers below. Both the engine's targets
# (CMakeLists.txt) and the layer check (cmake/CheckLayers.cmake, run as a
# test) read this table.
set(PATHORA_LAYERS
    "capacity"                   # the stand-in of the capacity program's link server and its protocol
    "platform kovex landrix analytics"  # stand-ins of the platform, the host SDK, the road-design host
                                        # and the outside usage-analytics library
    "inc"                        # records and inline helpers shared by all
    "clay clay/selftest"  # core runtime
    "dwg dwg/selftest"  # geometry and polylines
    "db db/selftest"  # streams, data files, vehicle library, the tree and users that the
                      # libraries of standards share (db/DB_LibraryTree)
    "drv drv/selftest"  # paths
    "rpt viz agencode rpt/selftest viz/selftest"  # reports; visibility; the head-up display table
    "jtn prk pbb jtn/selftest prk/selftest pbb/selftest"  # junctions, parking, airport stands
    "host/common"                # the object enabler's host layer
    "host/krx host/landrix host/qmx ui examples testhost")  # the extensions with the road-design host's access
                                                   # and its model-exchange import, the user-interface
                                                   # module, the example data

# The engine modules of the object enabler, in layer order.
set(PATHORA_ENGINE_MODULES clay dwg db drv rpt viz agencode jtn prk pbb host/common)

# The layer index of a folder, or -1 when the table does not name it.
function(pathora_layer_of folder out_var)
  set(index 0)
  foreach(layer IN LISTS PATHORA_LAYERS)
    string(REPLACE " " ";" folders "${layer}")
    if(folder IN_LIST folders)
      set(${out_var} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out_var} -1 PARENT_SCOPE)
endfunction()
