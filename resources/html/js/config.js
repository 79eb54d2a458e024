// The viewer settings: the export puts "window.config=" and their JSON here.
<!-- CONFIG -->
